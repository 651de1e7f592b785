#pragma once
// The plain property getters of the setup, SMBIOS and fan-control nodes:
// E_POINTER for a null out pointer, E_FAIL where the object must be valid and
// is not, else the value.

#include "platform/HResult.h"

template <class T>
HRESULT answerOut(T* pOut, T value) {
  if (!pOut) return E_POINTER;
  *pOut = value;
  return S_OK;
}

template <class T>
HRESULT answerIfValid(bool valid, T* pOut, T value) {
  if (!pOut) return E_POINTER;
  if (!valid) return E_FAIL;
  *pOut = value;
  return S_OK;
}
