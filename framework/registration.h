#pragma once

#include <windows.h>

#include <string>

// The registry entries of in-process classes and of a module's type library, all under HKEY_CLASSES_ROOT.
namespace zel {

// This module's path as it is registered: with forward slashes, in the ANSI code page. Empty when it is too long or
// the code page cannot hold it, since the loader would then look for another file.
std::string GetOwnRegistryPath();

HRESULT RegisterInprocClass(const char* clsidString, const char* className, const char* modulePath);

// A class that is not registered counts as removed.
HRESULT UnregisterClsid(const char* clsidString);

// The DLL that is registered for a class, with environment references left as they are; empty when there is none.
std::string GetInprocServerPath(const char* clsidString);

HRESULT DeleteRegKeyRecursive(HKEY parent, const char* subkey);

HRESULT RegisterOwnTypeLib();
HRESULT UnregisterOwnTypeLib();

}  // namespace zel
