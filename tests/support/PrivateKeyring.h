#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QThread;

namespace QuorvelTest {

class SystemPrompter;

// The keyring of a private session bus (tests/storage/secret-service/run-with-keyring.sh), seen as
// its user sees it: the keyring's password prompts go to a stand-in for the desktop's system
// prompter (org.gnome.keyring.SystemPrompter), which this process hosts on a thread of its own, so
// a test may block in a keyring call (or wait for a program it started) while a prompt is answered.
// The stand-in dismisses every prompt, as a user pressing "Cancel", or answers it with the keyring's
// password, at once or after a delay. The default ("login") collection can be locked, and unlocked
// through the Secret Service and the stand-in, as the desktop does.
class PrivateKeyring {
public:
    enum class Answer { dismiss, password };

    // Takes the prompter's name on the session bus; isReady() says whether that worked. One at a
    // time in a process.
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    bool isReady() const;
    // The password the keyring was created with (the script's QUORVEL_TEST_KEYRING_PASSWORD).
    static QByteArray password();

    // How every later prompt is answered; at first each is answered with the password at once.
    void answerPrompts(Answer answer, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Prompts put up so far (each password or confirmation prompt the keyring showed).
    int prompts() const;

    // The default collection, through the Secret Service. True when it ends up as asked.
    bool lockCollection();
    // Unlock() and its prompt, answered as given here whatever answerPrompts() set.
    bool unlock(Answer answer = Answer::password);
    bool isLocked();

private:
    std::unique_ptr<QThread> m_thread;
    SystemPrompter *m_prompter = nullptr; // lives in m_thread
};

} // namespace QuorvelTest
