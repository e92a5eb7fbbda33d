#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

#include <QList>

// What ended a call without a usable reply.
struct PrintServiceSoapError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    // "Error Domain=<domain> Code=<code> "<description>"", the form the log lines carry.
    QString description() const;
};

// The result of one call of the binding: the objects of the reply's SOAP Body in document order
// (response objects and faults; none until a Body was read), or the error that ended the call.
class PrintServiceSoapResponse {
public:
    const std::optional<QList<std::shared_ptr<SoapObject>>>& bodyParts() const { return m_bodyParts; }
    void setBodyParts(QList<std::shared_ptr<SoapObject>> parts) { m_bodyParts = std::move(parts); }
    const std::optional<PrintServiceSoapError>& error() const { return m_error; }
    void setError(PrintServiceSoapError error) { m_error = std::move(error); }

private:
    std::optional<QList<std::shared_ptr<SoapObject>>> m_bodyParts;
    std::optional<PrintServiceSoapError> m_error;
};
