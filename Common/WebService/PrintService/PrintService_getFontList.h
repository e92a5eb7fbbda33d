#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getFontList; only the binding reads it.
class PrintService_getFontList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getFontList> deserializeNode(xmlNode* node);
    void deserializeElementsFromNode(xmlNode* node);

    const std::optional<QString>& lang() const { return m_lang; }
    void setLang(std::optional<QString> value) { m_lang = std::move(value); }

private:
    std::optional<QString> m_lang;
};
