/*
 * Holds the decoded array and status of the reply, which start as a null pointer and 0.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation getFeederInfoList, decoded from its getFeederInfoListResponse element.
class PrintService_getFeederInfoListResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_getFeederInfoListResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    // A null pointer means that no array was stored, which is not the same as an array without
    // entries.
    const std::shared_ptr<PrintService_PropArray>& ary() const { return m_ary; }
    void setAry(std::shared_ptr<PrintService_PropArray> value) { m_ary = std::move(value); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }

private:
    std::shared_ptr<PrintService_PropArray> m_ary;
    qint32 m_status = 0;
};
