#pragma once
// Where the passwords of the settings file are kept. With a credential store
// (Windows Credential Manager, macOS Keychain, a Secret Service on Linux) the
// settings file holds the password keys with empty values; without one the
// passwords stay in the file and the file is made readable by its owner only.

#include <QString>
#include <functional>
#include <memory>

namespace tarvel {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when the store is known not to work; a store may still turn out
    // unusable at its first write (write() then returns false).
    virtual bool available() = 0;
    // The stored text; empty when there is none or the store cannot be read.
    virtual QString read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &value) = 0;

    // True the first time it is asked: the "passwords stay in the file" notice
    // is given once per process, not at every connect.
    bool takeFallbackNotice()
    {
        const bool first = !m_fallbackNoticed;
        m_fallbackNoticed = true;
        return first;
    }

private:
    bool m_fallbackNoticed = false;
};

class NoSecretStore final : public SecretStore {
public:
    bool available() override { return false; }
    QString read(const QString &) override { return {}; }
    bool write(const QString &, const QString &) override { return false; }
};

// The platform's credential store through qtkeychain. Every call waits for its
// job in a local event loop, at most timeoutMs; a store that fails (no
// Secret Service, no session bus, a time-out) counts as unavailable for the
// rest of the process, so a missing store costs one quick failure, not one per
// password. Needs a QCoreApplication; without one it is unavailable.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Tarvel"), int timeoutMs = 10000);
    bool available() override;
    QString read(const QString &key) override;
    bool write(const QString &key, const QString &value) override;
    // The failure that made the store unavailable (empty while it works).
    const QString &failure() const { return m_failure; }

private:
    QString m_service;
    int m_timeoutMs;
    QString m_failure;
};

// How a settings file's path is spelled in its credential keys, so that the
// same file reached by another spelling finds the same passwords.
struct PathRules {
    // Windows: case, '/' or '\' as separator, a \\?\ prefix, "." and ".." do
    // not matter; a mapped drive letter counts as the share it stands for.
    bool windows = false;
    // The share a drive letter is mapped to ("Z:" gives \\server\share),
    // empty for a local drive. Unset: letters are kept.
    std::function<QString(const QString &drive)> shareOfDrive;
    // The rules of the system the program runs on.
    static PathRules host();
};

// The absolute path of a file as its credential keys spell it: on Windows
// \\SERVER\SHARE\DIR\FILE or C:\DIR\FILE, upper case, "." and ".." resolved;
// elsewhere the cleaned path, case kept.
QString credentialPath(const QString &absolutePath, const PathRules &rules = PathRules::host());

// True when the library was built with qtkeychain.
bool keychainSupported();

// The store the application uses: the keychain when built with it, else none.
std::unique_ptr<SecretStore> makeDefaultSecretStore();

} // namespace tarvel
