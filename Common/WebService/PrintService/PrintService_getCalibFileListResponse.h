/*
 * Holds the array and the status of one reply; the array is shared with whoever takes its pointer,
 * not copied.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation getCalibFileList, decoded from its getCalibFileListResponse element.
class PrintService_getCalibFileListResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_getCalibFileListResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    // Null until an array has been stored, so test the pointer before using it.
    const std::shared_ptr<PrintService_PropArray>& arry() const { return m_arry; }
    void setArry(std::shared_ptr<PrintService_PropArray> value) { m_arry = std::move(value); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }

private:
    std::shared_ptr<PrintService_PropArray> m_arry;
    // Starts at 0, so a 0 may also mean that no status has been stored.
    qint32 m_status = 0;
};
