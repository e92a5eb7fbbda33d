/*
 * Carries one decoded reply from the parser to its reader, with the list held through a shared
 * pointer and the status as a plain number.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation getStackerInfoList, decoded from its getStackerInfoListResponse element.
class PrintService_getStackerInfoListResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_getStackerInfoListResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    const std::shared_ptr<PrintService_PropArray>& ary() const { return m_ary; }
    void setAry(std::shared_ptr<PrintService_PropArray> value) { m_ary = std::move(value); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }

private:
    std::shared_ptr<PrintService_PropArray> m_ary;
    // Stays 0 when the reply has no status element, so a reader that expects 1 refuses such a
    // reply.
    qint32 m_status = 0;
};
