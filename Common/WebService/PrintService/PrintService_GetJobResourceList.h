/*
 * Holds the two optional parameters of the request, so that an unset number differs from 0 and an
 * unset string from an empty one.
 */
#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation GetJobResourceList; only the binding reads it.
class PrintService_GetJobResourceList : public SoapObject {
public:
    static std::shared_ptr<PrintService_GetJobResourceList> deserializeNode(xmlNode* node);
    // Overwrites only the fields whose elements occur under the node, which must not be null.
    void deserializeElementsFromNode(xmlNode* node);

    const std::optional<double>& type() const { return m_type; }
    void setType(std::optional<double> value) { m_type = std::move(value); }
    const std::optional<QString>& select() const { return m_select; }
    void setSelect(std::optional<QString> value) { m_select = std::move(value); }

private:
    std::optional<double> m_type;
    std::optional<QString> m_select;
};
