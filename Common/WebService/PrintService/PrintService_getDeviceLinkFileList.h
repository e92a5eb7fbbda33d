/*
 * Holds the one dictionary parameter of the request, which stays null until it is decoded or set.
 */
#pragma once

#include "Common/WebService/PrintService/PrintService_PropDict.h"
#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getDeviceLinkFileList; only the binding reads it.
class PrintService_getDeviceLinkFileList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getDeviceLinkFileList> deserializeNode(xmlNode* node);
    // Leaves the present dictionary in place if the node has no initDict child; the node itself
    // must not be null.
    void deserializeElementsFromNode(xmlNode* node);

    const std::shared_ptr<PrintService_PropDict>& initDict() const { return m_initDict; }
    void setInitDict(std::shared_ptr<PrintService_PropDict> value) { m_initDict = std::move(value); }

private:
    std::shared_ptr<PrintService_PropDict> m_initDict;
};
