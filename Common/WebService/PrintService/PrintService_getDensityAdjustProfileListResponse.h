/*
 * Holds the decoded array and status of the reply; a null array and a status of 0 are what a reply
 * without these elements leaves behind.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation getDensityAdjustProfileList, decoded from its
// getDensityAdjustProfileListResponse element.
class PrintService_getDensityAdjustProfileListResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_getDensityAdjustProfileListResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    // This hands out the response's own pointer, so changes made to the array through it are seen
    // by every other holder.
    const std::shared_ptr<PrintService_PropArray>& resInfo() const { return m_resInfo; }
    void setResInfo(std::shared_ptr<PrintService_PropArray> value) { m_resInfo = std::move(value); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }

private:
    std::shared_ptr<PrintService_PropArray> m_resInfo;
    qint32 m_status = 0;
};
