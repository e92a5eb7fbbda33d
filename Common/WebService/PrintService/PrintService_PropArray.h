#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

#include <QList>

// An ordered list of the service's schema: strings and nested containers in the order received.
class PrintService_PropArray : public SoapObject {
public:
    static std::shared_ptr<PrintService_PropArray> deserializeNode(xmlNode* node);
    void deserializeAttributesFromNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    const QList<SoapValue>& item() const { return m_item; }
    // A null entry is ignored.
    void addItem(SoapValue entry);
    const std::optional<qint32>& d() const { return m_d; }
    void setD(std::optional<qint32> value) { m_d = value; }

private:
    QList<SoapValue> m_item;
    std::optional<qint32> m_d;
};
