/*
 * Holds the parameters of one request, set by a caller through the setters or filled from XML by
 * deserializeNode.
 */
#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getUserTrcProfileList; only the binding reads it.
class PrintService_getUserTrcProfileList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getUserTrcProfileList> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    quint32 iotId() const { return m_iotId; }
    void setIotId(quint32 value) { m_iotId = value; }
    const std::optional<QString>& resourceSet() const { return m_resourceSet; }
    void setResourceSet(std::optional<QString> value) { m_resourceSet = std::move(value); }

private:
    quint32 m_iotId = 0;
    // None, unlike an empty string, means that no resource set was given.
    std::optional<QString> m_resourceSet;
};
