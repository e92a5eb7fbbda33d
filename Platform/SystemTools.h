#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The system tools that re-sign a saved applet: the privileged-execution tool (which reads the
// password from its standard input), the extended-attribute tool and the code-signing tool.
// Their paths are settings, which a test replaces with stand-ins (one shared instance, read on
// the main thread).
class SystemTools {
public:
    static SystemTools& shared();

    QString privilegedTool() const { return m_privilegedTool; }
    QString extendedAttributeTool() const { return m_extendedAttributeTool; }
    QString codeSigningTool() const { return m_codeSigningTool; }
    void setPrivilegedTool(const QString& path) { m_privilegedTool = path; }
    void setExtendedAttributeTool(const QString& path) { m_extendedAttributeTool = path; }
    void setCodeSigningTool(const QString& path) { m_codeSigningTool = path; }

    // The privileged tool's arguments that run the tool with the arguments, the password read
    // from standard input and no prompt written.
    static QStringList privilegedArguments(const QString& tool, const QStringList& arguments);
    // The extended-attribute tool's arguments that remove every attribute of the bundle, recursively.
    static QStringList removeAllAttributesArguments(const QString& bundlePath);
    // The code-signing tool's arguments that sign the bundle again with an ad-hoc identity,
    // replacing a signature and signing nested code.
    static QStringList adHocSignArguments(const QString& bundlePath);

private:
    QString m_privilegedTool = QStringLiteral("/usr/bin/sudo");
    QString m_extendedAttributeTool = QStringLiteral("/usr/bin/xattr");
    QString m_codeSigningTool = QStringLiteral("/usr/bin/codesign");
};

} // namespace Platform
