/*
 * Carries the decoded resource list reply, with a different mark for each kind of field that did
 * not arrive: a null pointer for the array, an empty optional for the flag and the detail number,
 * and plain 0 for the status.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation GetJobResourceList, decoded from its GetJobResourceListResponse element.
class PrintService_GetJobResourceListResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_GetJobResourceListResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    // The reference is valid only as long as this response; copy the pointer to keep the array
    // longer.
    const std::shared_ptr<PrintService_PropArray>& resInfo() const { return m_resInfo; }
    void setResInfo(std::shared_ptr<PrintService_PropArray> value) { m_resInfo = std::move(value); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }
    const std::optional<bool>& bResult() const { return m_bResult; }
    void setBResult(std::optional<bool> value) { m_bResult = std::move(value); }
    const std::optional<double>& nDetail() const { return m_nDetail; }
    void setNDetail(std::optional<double> value) { m_nDetail = std::move(value); }

private:
    std::shared_ptr<PrintService_PropArray> m_resInfo;
    // Stays 0 when the reply has no status element, so 0 alone does not prove that one was
    // received.
    qint32 m_status = 0;
    // Has three states: true, false, and empty while no flag has been stored. Test for a value
    // before reading it.
    std::optional<bool> m_bResult;
    std::optional<double> m_nDetail;
};
