#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/core/app_setting.h"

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

// True when `digest` is well formed: a 32-byte hash, a salt of 8 to 64 bytes and at most
// 1,000,000 iterations. Any other digest, the empty one included, matches nothing.
bool IsUsableMasterDigest(const QString& digest);

// True when `entered` hashes to `digest`. An empty or malformed digest, or an entry holding a
// zero character, matches nothing.
bool MasterDigestMatches(const QString& digest, const QString& entered);

// Equality whose time depends on the lengths only, not on where the bytes differ.
bool ConstantTimeEquals(QByteArrayView a, QByteArrayView b);

// The digest used when no MasterPassword setting exists.
QString BuiltInMasterDigest();

// What the MasterPassword setting comes to, and what each of its places holds (the tool shows it
// to the administrator; the program uses the digest alone).
struct MasterDigestReading {
    // The digest in force: the setting's, BuiltInMasterDigest() where no place holds one, or
    // empty when the master password is off.
    QString digest;
    std::vector<platform::SettingPlace> places;
};
MasterDigestReading ExamineMasterDigestSetting();

// The MasterPassword setting (organisation "Chengling", application "chengling"; the
// administrator's places first, the user's only where they say nothing), or
// BuiltInMasterDigest() when no store holds the key. An empty value disables the master
// password, and so does a store that exists but cannot be read or trusted: it may have
// disabled it.
QString ReadMasterDigestSetting();
