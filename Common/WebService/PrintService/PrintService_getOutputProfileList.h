#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getOutputProfileList; only the binding reads it.
class PrintService_getOutputProfileList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getOutputProfileList> deserializeNode(xmlNode* node);

    quint32 iotId() const { return m_iotId; }
    void setIotId(quint32 value) { m_iotId = value; }

private:
    quint32 m_iotId = 0;
};
