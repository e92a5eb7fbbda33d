#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// A SOAP 1.1 fault of a reply's Body. Nothing in the client looks into it.
class SoapFault : public SoapObject {
public:
    static std::shared_ptr<SoapFault> deserializeNode(xmlNode* node);

    const std::optional<QString>& faultcode() const { return m_faultcode; }
    const std::optional<QString>& faultstring() const { return m_faultstring; }
    const std::optional<QString>& faultactor() const { return m_faultactor; }
    const std::optional<QString>& detail() const { return m_detail; }

private:
    std::optional<QString> m_faultcode;
    std::optional<QString> m_faultstring;
    std::optional<QString> m_faultactor;
    std::optional<QString> m_detail;
};
