/*
 * Gives the toolkit's COM types a second name inside zeltk and adds one record per class, with its
 * id, library and name. The using declarations make no new types: zeltk::CFifoTicket is the global
 * CFifoTicket, so pointers pass between the two spellings without a cast. The records are
 * compile-time constants, so they need no start-up code and can be used in other constant
 * expressions.
 */
#pragma once

// The interfaces of ZelToolkit.dll, as generated from toolkit.idl, and its classes.

#include <ZelToolkit.h>

#include "interfaces/class_record.h"
#include "interfaces/shared_records.h"

namespace zeltk {

using ::CFifoTicket;
using ::CProcessIdentity;
using ::IZelClientSharedRAM;
using ::IZelClientSharedRAMMgr;
using ::IZelLockedMemory;
using ::IZelRAMClientFifo;
using ::IZelRAMClientFifoMgr;
using ::IZelRAMFifoId;
using ::IZelRAMServerFifo;
using ::IZelRAMServerFifoMgr;
using ::IZelRAMServerFifoMgr2;
using ::IZelRAMServerFifoMgr3;
using ::IZelRAMServerFifoMgrEx;
using ::IZelRAMServerFifoStat;
using ::IZelResourceCallbacksMgr;
using ::IZelResourceHolder;
using ::IZelResourceHolderImage;
using ::IZelResourceHolderLink;
using ::IZelResourceLease;
using ::IZelResourceOwner;
using ::IZelResourceServerCallBack;
using ::IZelResourceServerOwnersInfo;
using ::IZelResourcesOwnersInfoCollection;
using ::IZelServerSharedRAM;
using ::IZelServerSharedRAMMgr;

// Declared ahead of the records because each of them takes it. As an inline variable it is one
// object for the whole module, however many sources include the header.
inline constexpr const char* kLibraryName = "ZelToolkit";

// The records are filled by position: the id first, then the library, then the class. COM goes by
// the id, so it has to equal the one that the toolkit's class is registered under; a wrong digit
// still compiles and shows only when the class cannot be created.
inline constexpr zel::_CLINFO CLINFO_ZelRAMClientFifoMgr{
    {0xCF2AE556, 0x946C, 0x4081, {0xBD, 0xA5, 0x82, 0x18, 0x72, 0x84, 0x9D, 0x1C}},
    kLibraryName,
    "ZelRAMClientFifoMgr"};
inline constexpr zel::_CLINFO CLINFO_ZelClientSharedRAMMgr{
    {0x6B75198C, 0x10EA, 0x4898, {0x90, 0x3B, 0xC4, 0x2F, 0xA6, 0xED, 0x71, 0x67}},
    kLibraryName,
    "ZelClientSharedRAMMgr"};
inline constexpr zel::_CLINFO CLINFO_ZelResourceHolder{
    {0xB67B957C, 0x2582, 0x42AF, {0xA2, 0x30, 0x4A, 0x22, 0x9A, 0xFD, 0xAE, 0x00}}, kLibraryName, "ZelResourceHolder"};
inline constexpr zel::_CLINFO CLINFO_ZelRAMServerFifoMgr{
    {0x5E2851AC, 0xCB53, 0x4725, {0xBD, 0x9C, 0x9B, 0x1D, 0xA9, 0xCE, 0x38, 0x20}},
    kLibraryName,
    "ZelRAMServerFifoMgr"};
inline constexpr zel::_CLINFO CLINFO_ZelServerSharedRAMMgr{
    {0x59622941, 0x6A13, 0x4801, {0x8C, 0x71, 0x54, 0xE5, 0xC5, 0xA4, 0x0D, 0x02}},
    kLibraryName,
    "ZelServerSharedRAMMgr"};
inline constexpr zel::_CLINFO CLINFO_ZelResourceCallbacksMgr{
    {0x34518D94, 0x080B, 0x4D72, {0x80, 0x0A, 0x26, 0xA3, 0x99, 0xB4, 0x0F, 0xB6}},
    kLibraryName,
    "ZelResourceCallbacksMgr"};
inline constexpr zel::_CLINFO CLINFO_ZelResourcesOwnersInfoCollection{
    {0x2D538692, 0xF19E, 0x453B, {0x91, 0x18, 0xD4, 0xE9, 0x47, 0xA0, 0xF6, 0x31}},
    kLibraryName,
    "ZelResourcesOwnersInfoCollection"};
inline constexpr zel::_CLINFO CLINFO_ZelLockedMemory{
    {0x496D8587, 0x332C, 0x43A5, {0xA0, 0xFB, 0xC1, 0x0E, 0x82, 0x61, 0x9F, 0x32}}, kLibraryName, "ZelLockedMemory"};
// Made by COM where a holder's image is unmarshalled; nothing else creates one.
inline constexpr zel::_CLINFO CLINFO_ZelResourceHolderImage{
    {0x4C2959DD, 0x7229, 0x455E, {0x80, 0xA9, 0x42, 0x88, 0x75, 0x15, 0x04, 0xD8}},
    kLibraryName,
    "ZelResourceHolderImage"};

}  // namespace zeltk
