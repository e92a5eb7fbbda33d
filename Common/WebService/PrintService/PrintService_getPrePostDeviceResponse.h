/*
 * Holds the dictionary and the status of one reply, which start as a null pointer and 0.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropDict.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation getPrePostDeviceList, decoded from its getPrePostDeviceResponse element.
class PrintService_getPrePostDeviceResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_getPrePostDeviceResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    // The reference ends with this response; copy the pointer to keep the dictionary longer, and
    // test it for null first.
    const std::shared_ptr<PrintService_PropDict>& dict() const { return m_dict; }
    void setDict(std::shared_ptr<PrintService_PropDict> value) { m_dict = std::move(value); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }

private:
    std::shared_ptr<PrintService_PropDict> m_dict;
    qint32 m_status = 0;
};
