#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/com_ptr.h"
#include "framework/unique_handle.h"

// Second processes for tests. A test program defines a role and starts itself again in it:
//
//     const CChildRole kBoard("board", [](CChannel& parent, const Arguments& arguments) {
//         parent.SendObject(MakeBoard(arguments[0]).Get());
//         parent.WaitUntilClosed();
//     });
//
//     CChildProcess board(kBoard, {"1080i"});
//     const zel::ZelComPtr<IZelTitleServerTarget> target(board.Channel().ReceiveObject());
namespace zeltest {

using Arguments = std::vector<std::string>;

// One end of a conversation between a test and its child. One thread at a time uses it.
class CChannel {
public:
    CChannel() = default;
    CChannel(zel::UniqueHandle in, zel::UniqueHandle out) : m_hIn(std::move(in)), m_hOut(std::move(out)) {}

    void Send(const std::string& message);
    // Waits for the next message; empty when the other side has closed the channel or ended.
    std::string Receive();

    // The other side gets a proxy, which arrives as IUnknown and may therefore go into the Global Interface Table.
    void SendObject(IUnknown* object);
    zel::ZelComPtr<IUnknown> ReceiveObject();

    // Keeps a child alive, serving its objects, until the test waits for it or ends.
    void WaitUntilClosed();
    void Close() { m_hOut.reset(); }

private:
    bool Read(void* data, DWORD size);

    zel::UniqueHandle m_hIn;
    zel::UniqueHandle m_hOut;
};

// What the test program does, in place of its tests, when it is started as a child. Define it at namespace scope. The
// body runs in the multithreaded apartment and may use GoogleTest's checks: a failed one makes the exit code 1.
class CChildRole {
public:
    using Body = void (*)(CChannel& parent, const Arguments& arguments);

    CChildRole(const char* name, Body body);

    const std::string& Name() const { return m_Name; }

    // For main: plays the role that the command line names and gives the exit code, or nothing if it names none.
    static std::optional<int> PlayIfAsked(std::span<char*> commandLine);

private:
    std::string m_Name;
};

// Owns a child process, which is killed when this object goes or the test's process ends in any way. A child that
// cannot be started fails the test.
class CChildProcess {
public:
    static constexpr DWORD kKilled = 137;

    explicit CChildProcess(const CChildRole& role, const Arguments& arguments = {});
    // Starts another program, which has no channel.
    explicit CChildProcess(const std::wstring& commandLine) { Start(commandLine); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    ~CChildProcess() { Kill(); }

    CChannel& Channel() { return m_Channel; }
    DWORD Id() const { return GetProcessId(m_hProcess.get()); }

    // Closes the channel, waits for the child to end and gives its exit code, or STILL_ACTIVE after a minute.
    DWORD Wait();
    // Ends the child as a crash would, and returns when it has gone.
    void Kill();

private:
    void Start(std::wstring commandLine);

    zel::UniqueHandle m_hJob;
    zel::UniqueHandle m_hProcess;
    CChannel m_Channel;
};

}  // namespace zeltest
