#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

#include <QList>

// An ordered dictionary of the service's schema: pairs in the order they arrived (keys may repeat).
class PrintService_PropDict : public SoapObject {
public:
    static std::shared_ptr<PrintService_PropDict> deserializeNode(xmlNode* node);
    void deserializeAttributesFromNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    const QList<std::shared_ptr<SoapObject>>& item() const { return m_item; }
    // A null entry is ignored.
    void addItem(std::shared_ptr<SoapObject> entry);
    const std::optional<qint32>& d() const { return m_d; }
    void setD(std::optional<qint32> value) { m_d = value; }

private:
    QList<std::shared_ptr<SoapObject>> m_item;
    std::optional<qint32> m_d;
};
