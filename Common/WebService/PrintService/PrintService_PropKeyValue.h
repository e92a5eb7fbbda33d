#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// One named value of the service's schema: a string, or a nested container or message.
class PrintService_PropKeyValue : public SoapObject {
public:
    static std::shared_ptr<PrintService_PropKeyValue> deserializeNode(xmlNode* node);
    void deserializeAttributesFromNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    const std::optional<SoapValue>& val() const { return m_val; }
    void setVal(std::optional<SoapValue> value) { m_val = std::move(value); }
    const std::optional<QString>& key() const { return m_key; }
    void setKey(std::optional<QString> value) { m_key = std::move(value); }

private:
    std::optional<SoapValue> m_val;
    std::optional<QString> m_key;
};
