#pragma once

#include <filesystem>

#include "examples/common/calls.h"

// How applications find the board: the registry tells COM which program to start, and that program offers a manager.
namespace example {

// COM starts the program without arguments of ours, so the folder for its files is kept in the registry too.
void RegisterBoard(const std::filesystem::path& folder);
void UnregisterBoard();
std::filesystem::path RegisteredFolder();

// Offers a target to applications, as output channel 0, for as long as this object lives.
class CPublication {
public:
    explicit CPublication(IUnknown* target);
    CPublication(const CPublication&) = delete;
    CPublication& operator=(const CPublication&) = delete;
    ~CPublication() { CoRevokeClassObject(m_dwCookie); }

private:
    DWORD m_dwCookie = 0;
};

}  // namespace example
