#pragma once

#include <QString>

#include <functional>
#include <optional>

// Decides whether a password typed at the settings login lets the teacher through: the
// stored password of the settings file or the master password, compared exactly as typed.
class AccessCheck {
  public:
    // masterDigest: the MasterPassword setting's text; empty disables the master password.
    explicit AccessCheck(QString masterDigest);
    // The setting is read when a password is checked, not at start-up.
    explicit AccessCheck(std::function<QString()> readMasterDigest);

    // The decoded and trimmed stored password of a settings file that was read successfully.
    void SetStoredPassword(QString trimmed);
    // The settings file could not be read or decoded: until the next successful read no
    // stored password is accepted, only the master password.
    void SetStoredPasswordUnavailable();

    // Reads the MasterPassword setting's text. It owns everything it uses, so it can be left
    // running on a thread of its own when the storage does not answer.
    const std::function<QString()>& MasterDigestReader() const { return readMasterDigest_; }

    // masterDigest: what MasterDigestReader() gave; empty when the master password is off.
    bool IsPasswordAccepted(const QString& entered, const QString& masterDigest) const;

  private:
    std::optional<QString> StoredPassword;
    std::function<QString()> readMasterDigest_;
};
