/*
 * Holds the one dictionary parameter of the request and shares it by pointer with the code that
 * set it.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropDict.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getColorSubstListData; only the binding reads it.
class PrintService_getColorSubstListData : public SoapObject {
public:
    static std::shared_ptr<PrintService_getColorSubstListData> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    const std::shared_ptr<PrintService_PropDict>& dict() const { return m_dict; }
    // Only the pointer is taken over: entries added to the dictionary afterwards show up in this
    // request too.
    void setDict(std::shared_ptr<PrintService_PropDict> value) { m_dict = std::move(value); }

private:
    std::shared_ptr<PrintService_PropDict> m_dict;
};
