/*
 * Defines the status values that the platform's calls answer, and the arithmetic between them and
 * Win32 error numbers. An HRESULT holds its severity in the top bit, a facility above the low 16
 * bits and a code within them. The Reg* numbers are plain LONGs of another kind and must pass
 * through HRESULT_FROM_WIN32 before a method returns them as an HRESULT.
 */
#pragma once
// Result codes with the platform's exact values.

#include "platform/Types.h"

// Takes the bits unsigned because failure codes have the top bit set; as an HRESULT they are
// negative.
constexpr HRESULT hresultOf(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
// A success code, though not S_OK: GetErrorInfo answers it when no error is pending. A test for
// equality with S_OK and a test for success differ here.
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT E_UNEXPECTED = hresultOf(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = hresultOf(0x80004001);
constexpr HRESULT E_NOINTERFACE = hresultOf(0x80004002);
constexpr HRESULT E_POINTER = hresultOf(0x80004003);
constexpr HRESULT E_ABORT = hresultOf(0x80004004);
constexpr HRESULT E_FAIL = hresultOf(0x80004005);
// This code and the three below equal HRESULT_FROM_WIN32 of the Win32 errors 5, 6, 14 and 87.
constexpr HRESULT E_ACCESSDENIED = hresultOf(0x80070005);
constexpr HRESULT E_HANDLE = hresultOf(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = hresultOf(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresultOf(0x80070057);

constexpr HRESULT CLASS_E_NOAGGREGATION = hresultOf(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresultOf(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = hresultOf(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = hresultOf(0x80040151);
constexpr HRESULT REGDB_E_KEYMISSING = hresultOf(0x80040152);
constexpr HRESULT REGDB_E_INVALIDVALUE = hresultOf(0x80040153);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresultOf(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = hresultOf(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = hresultOf(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = hresultOf(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = hresultOf(0x800401F9);
constexpr HRESULT RPC_E_CHANGED_MODE = hresultOf(0x80010106);
constexpr HRESULT OLE_E_BLANK = hresultOf(0x80040007);
constexpr HRESULT SELFREG_E_CLASS = hresultOf(0x80040201);
constexpr HRESULT TYPE_E_REGISTRYACCESS = hresultOf(0x8002801C);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = hresultOf(0x8002802B);

// The DISP_E codes belong to facility 2, as do the TYPE_E codes above.
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresultOf(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresultOf(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hresultOf(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresultOf(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hresultOf(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = hresultOf(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = hresultOf(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = hresultOf(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hresultOf(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = hresultOf(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = hresultOf(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = hresultOf(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hresultOf(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hresultOf(0x8002000F);

constexpr HRESULT STG_E_INVALIDFUNCTION = hresultOf(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = hresultOf(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = hresultOf(0x80030003);
constexpr HRESULT STG_E_TOOMANYOPENFILES = hresultOf(0x80030004);
// Shares its low word, 5, with E_ACCESSDENIED but has facility 3 instead of 7, so the two never
// compare equal.
constexpr HRESULT STG_E_ACCESSDENIED = hresultOf(0x80030005);
constexpr HRESULT STG_E_INVALIDHANDLE = hresultOf(0x80030006);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = hresultOf(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = hresultOf(0x80030009);
constexpr HRESULT STG_E_NOMOREFILES = hresultOf(0x80030012);
constexpr HRESULT STG_E_WRITEFAULT = hresultOf(0x8003001D);
constexpr HRESULT STG_E_READFAULT = hresultOf(0x8003001E);
constexpr HRESULT STG_E_SHAREVIOLATION = hresultOf(0x80030020);
constexpr HRESULT STG_E_LOCKVIOLATION = hresultOf(0x80030021);
constexpr HRESULT STG_E_FILEALREADYEXISTS = hresultOf(0x80030050);
constexpr HRESULT STG_E_INVALIDPARAMETER = hresultOf(0x80030057);
constexpr HRESULT STG_E_MEDIUMFULL = hresultOf(0x80030070);
constexpr HRESULT STG_E_INVALIDHEADER = hresultOf(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = hresultOf(0x800300FC);
constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = hresultOf(0x800300FE);
constexpr HRESULT STG_E_INVALIDFLAG = hresultOf(0x800300FF);
constexpr HRESULT STG_E_REVERTED = hresultOf(0x80030102);
constexpr HRESULT STG_E_CANTSAVE = hresultOf(0x80030103);
constexpr HRESULT STG_E_OLDFORMAT = hresultOf(0x80030104);
constexpr HRESULT STG_E_OLDDLL = hresultOf(0x80030105);
constexpr HRESULT STG_E_SHAREREQUIRED = hresultOf(0x80030106);
constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = hresultOf(0x80030107);
constexpr HRESULT STG_E_DOCFILECORRUPT = hresultOf(0x80030109);
// The top bit is clear, so this is a success code and a test for failure passes over it.
constexpr HRESULT STG_S_CONVERTED = 0x00030200;

// Registry (Win32) error codes answered by the Reg* calls.
constexpr LONG ERROR_SUCCESS = 0;
// These errors are positive, so a sign test meant for HRESULTs would take them for success;
// compare with ERROR_SUCCESS instead.
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;

constexpr HRESULT FACILITY_ITF = 4;
constexpr HRESULT FACILITY_WIN32 = 7;
// The parts are not masked: severity must be 0 or 1 and code at most 0xFFFF, or the fields run
// into each other. MAKE_HRESULT(1, FACILITY_ITF, 0x201) gives 0x80040201, the value of
// SELFREG_E_CLASS.
constexpr HRESULT MAKE_HRESULT(std::uint32_t severity, std::uint32_t facility, std::uint32_t code) {
  return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr HRESULT HRESULT_FROM_WIN32(LONG error) {
  // Zero stays S_OK, and a negative value, which already has the form of a failed HRESULT, passes
  // unchanged. ERROR_MORE_DATA, 234 or 0xEA, becomes 0x800700EA.
  return error <= 0 ? static_cast<HRESULT>(error)
                    : static_cast<HRESULT>((static_cast<std::uint32_t>(error) & 0xFFFF) | 0x80070000u);
}
// Gives back the Win32 number from HRESULT_FROM_WIN32 for errors 1 to 0xFFFF. The facility is
// dropped, so E_ACCESSDENIED and STG_E_ACCESSDENIED both give 5.
constexpr std::uint32_t HRESULT_CODE(HRESULT hr) { return static_cast<std::uint32_t>(hr) & 0xFFFF; }
