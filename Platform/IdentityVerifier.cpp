/*
 * Checks a user name and password in one PAM transaction. verify starts it, authenticates, checks
 * the account and ends it, while converse answers the modules' prompts with the password passed
 * through the conversation's data pointer.
 */
#include "Platform/IdentityVerifier.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// Every prompt without echo gets the password, anything else an empty answer; PAM frees the
// answers.
int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    // Zeroed memory gives skipped messages a null answer.
    auto* answers = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    const QByteArray& password = *static_cast<const QByteArray*>(data);
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style != PAM_PROMPT_ECHO_OFF)
            continue;
        answers[i].resp = strndup(password.constData(), size_t(password.size()));
        if (!answers[i].resp) {
            for (int j = 0; j < i; ++j)
                std::free(answers[j].resp);
            std::free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

} // namespace

bool IdentityVerifier::verify(const QString& userName, const QByteArray& password)
{
    // PAM works with C strings: a password "ab", NUL, "cd" would be cut to "ab" by strndup.
    if (userName.isEmpty() || password.isEmpty() || password.contains('\0'))
        return false;
    const QByteArray user = userName.toUtf8();
    const pam_conv conversation{&converse, const_cast<QByteArray*>(&password)};
    pam_handle_t* handle = nullptr;
    if (pam_start(kService, user.constData(), &conversation, &handle) != PAM_SUCCESS)
        return false;
    int status = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // A correct password is not enough: an expired or locked account is refused here.
    if (status == PAM_SUCCESS)
        status = pam_acct_mgmt(handle, PAM_SILENT);
    // Once started, the transaction is ended on success and failure alike, and the modules'
    // cleanup is told the last status.
    pam_end(handle, status);
    return status == PAM_SUCCESS;
}

void IdentityVerifier::forget(QByteArray& password)
{
    password.fill('\0');
    password.clear();
}

} // namespace Platform
