#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The master password lives outside the code as a salted PBKDF2-HMAC-SHA256 digest in the
// text form "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

inline constexpr int MasterDigestIterations = 100000;

// PBKDF2 with HMAC-SHA256; `length` bytes of derived key.
QByteArray Pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                            int length);

// The digest text of `password` (UTF-8) with the given salt, or with a fresh random salt.
QString MakeMasterDigest(const QString& password, QByteArrayView salt,
                         int iterations = MasterDigestIterations);
QString MakeMasterDigest(const QString& password);

// True when `entered` hashes to `digest`. An empty or malformed digest matches nothing.
bool MasterDigestMatches(const QString& digest, const QString& entered);

// Equality whose time depends on the lengths only, not on where the bytes differ.
bool ConstantTimeEquals(QByteArrayView a, QByteArrayView b);

// The digest used when no MasterPassword setting exists.
QString BuiltInMasterDigest();

// The MasterPassword setting (organisation "Chengling", application "chengling"; the user
// scope first, then the system scope), or BuiltInMasterDigest() when the key is absent.
// An empty value disables the master password.
QString ReadMasterDigestSetting();
