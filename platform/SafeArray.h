#pragma once
// Automation arrays: typed, bounded, possibly multi-dimensional blocks of
// elements that own their BSTRs, interfaces and variants.

#include "platform/Variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// rgsabound holds cDims bounds, stored as the platform stores them: the last
// entry describes dimension 1 (the fastest-varying index).
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_RECORD = 0x0020;
constexpr USHORT FADF_HAVEIID = 0x0040;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT,
// VT_I8, VT_UI8, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_ERROR, VT_BSTR,
// VT_UNKNOWN, VT_DISPATCH, VT_VARIANT, VT_DECIMAL. rgsabound[0] is dimension 1.
// Null on a bad type, no dimensions or allocation failure.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Frees the elements (BSTRs freed, interfaces released, variants cleared) and the array.
// A locked array answers DISP_E_ARRAYISLOCKED and stays intact. Null is S_OK.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// Copies elements, duplicating BSTRs and variants and AddRef'ing interfaces.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
// Changes the element count and lower bound of the last dimension (the slowest
// index); elements cut off are freed, new ones are zero. Locked: DISP_E_ARRAYISLOCKED.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew);

UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// nDim counts from 1; out of range: DISP_E_BADINDEX.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);

HRESULT SafeArrayLock(SAFEARRAY* psa);
// Unlocking an unlocked array: E_UNEXPECTED.
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks the array and hands out its data block.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// rgIndices[0] is the index of dimension 1. Out of bounds: DISP_E_BADINDEX.
// Get copies out (a new BSTR, an AddRef'd interface, a copied variant) and the
// caller owns the copy; Put stores a copy of *pv (for BSTR and interface arrays
// pv is the BSTR or interface pointer itself, as the platform passes it).
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
// The address of one element inside the data block; no copy, no lock.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);
