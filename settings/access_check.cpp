#include "settings/access_check.h"

#include "settings/master_password.h"

#include <utility>

AccessCheck::AccessCheck(QString masterDigest)
    : AccessCheck([digest = std::move(masterDigest)] { return digest; }) {}

AccessCheck::AccessCheck(std::function<QString()> readMasterDigest)
    : readMasterDigest_(std::move(readMasterDigest)) {}

void AccessCheck::SetStoredPassword(QString trimmed) {
    StoredPassword = std::move(trimmed);
}

void AccessCheck::SetStoredPasswordUnavailable() {
    StoredPassword.reset();
}

bool AccessCheck::IsPasswordAccepted(const QString& entered, const QString& masterDigest) const {
    if (StoredPassword && entered == *StoredPassword) {
        return true;
    }
    return MasterDigestMatches(masterDigest, entered);
}
