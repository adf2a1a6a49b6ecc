#include "settings/master_password.h"

#include "platform/core/app_setting.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <utility>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A salt shorter than this is no salt; a longer one only costs reading.
constexpr qsizetype kShortestSalt = 8;
constexpr qsizetype kLongestSalt = 64;
// Each wrong attempt costs this many rounds (about two seconds on a slow machine); more would
// keep the teacher waiting at the login.
constexpr int kMaxIterations = 1'000'000;

struct ParsedDigest {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool ParseDigest(const QString& digest, ParsedDigest& parsed) {
    const QStringList parts = digest.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    bool ok = false;
    parsed.iterations = parts[1].toInt(&ok);
    if (!ok || parsed.iterations < 1 || parsed.iterations > kMaxIterations) {
        return false;
    }
    const auto options = QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), options);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), options);
    // Exactly one block of hash: a shorter one would be easy to guess, a longer one costs a
    // whole derivation per 32 bytes.
    if (!salt || !hash || salt.decoded.size() < kShortestSalt ||
        salt.decoded.size() > kLongestSalt || hash.decoded.size() != kHashBytes) {
        return false;
    }
    parsed.salt = salt.decoded;
    parsed.hash = hash.decoded;
    return true;
}

}  // namespace

QByteArray Pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                            int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toByteArray());
    QByteArray derived;
    for (quint32 block = 1; derived.size() < length; ++block) {
        const std::array<char, 4> index = {char(block >> 24), char(block >> 16), char(block >> 8),
                                           char(block)};
        mac.reset();
        mac.addData(salt.data(), salt.size());
        mac.addData(index.data(), qsizetype(index.size()));
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j) {
                t[j] = char(t[j] ^ u[j]);
            }
        }
        derived.append(t);
    }
    derived.truncate(length);
    return derived;
}

QString MakeMasterDigest(const QString& password, QByteArrayView salt, int iterations) {
    const QByteArray hash = Pbkdf2HmacSha256(password.toUtf8(), salt, iterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toByteArray().toBase64()),
             QString::fromLatin1(hash.toBase64()));
}

QString MakeMasterDigest(const QString& password) {
    std::array<quint32, kSaltBytes / 4> salt{};
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    return MakeMasterDigest(password, QByteArrayView(reinterpret_cast<const char*>(salt.data()),
                                                     qsizetype(sizeof(salt))));
}

bool MasterDigestMatches(const QString& digest, const QString& entered) {
    ParsedDigest parsed;
    // HMAC pads its key with zero bytes, so "pw" and "pw\0" derive the same hash; no keyboard
    // types a zero character, so an entry holding one is never the master password.
    if (!ParseDigest(digest, parsed) || entered.contains(QChar::Null)) {
        return false;
    }
    const QByteArray hash =
        Pbkdf2HmacSha256(entered.toUtf8(), parsed.salt, parsed.iterations, int(parsed.hash.size()));
    return ConstantTimeEquals(hash, parsed.hash);
}

bool ConstantTimeEquals(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

QString BuiltInMasterDigest() {
    // The digest of "qalmveru", the master password the launcher has always had.
    return QStringLiteral(
        "pbkdf2-sha256$100000$w8wapRjkqE7G71XIMl/gUA==$5RMIlqfnAOZ24hiMWtogbA+opl9V30likt0swi2I/"
        "UA=");
}

bool IsUsableMasterDigest(const QString& digest) {
    ParsedDigest parsed;
    return ParseDigest(digest, parsed);
}

MasterDigestReading ExamineMasterDigestSetting() {
    platform::AppSettingReading reading = platform::ExamineAppSetting(
        QStringLiteral("Chengling"), QStringLiteral("chengling"), QStringLiteral("MasterPassword"));
    switch (reading.setting.state) {
        case platform::AppSetting::State::Absent:
            return {BuiltInMasterDigest(), std::move(reading.places)};
        case platform::AppSetting::State::Found:
            return {reading.setting.value, std::move(reading.places)};
        case platform::AppSetting::State::Unreadable:
            break;
    }
    // What an unreadable setting says is unknown; it may have turned the master password off.
    return {{}, std::move(reading.places)};
}

QString ReadMasterDigestSetting() {
    return ExamineMasterDigestSetting().digest;
}
