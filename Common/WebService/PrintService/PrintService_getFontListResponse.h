/*
 * Holds the status and the two font arrays of the reply. The arrays are independent of each other,
 * so either one can be null while the other is filled.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The reply of the service's operation getFontList, decoded from its getFontListResponse element.
class PrintService_getFontListResponse : public SoapObject {
public:
    static std::shared_ptr<PrintService_getFontListResponse> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    qint32 result() const { return m_result; }
    void setResult(qint32 value) { m_result = value; }
    // Test the pointer before use: it is null if the reply had no stdFontList element and none was
    // set.
    const std::shared_ptr<PrintService_PropArray>& stdFontList() const { return m_stdFontList; }
    void setStdFontList(std::shared_ptr<PrintService_PropArray> value) { m_stdFontList = std::move(value); }
    const std::shared_ptr<PrintService_PropArray>& optFontList() const { return m_optFontList; }
    void setOptFontList(std::shared_ptr<PrintService_PropArray> value) { m_optFontList = std::move(value); }

private:
    // Keeps 0 when no result element was read, so 0 alone does not show that the service sent a
    // status.
    qint32 m_result = 0;
    std::shared_ptr<PrintService_PropArray> m_stdFontList;
    std::shared_ptr<PrintService_PropArray> m_optFontList;
};
