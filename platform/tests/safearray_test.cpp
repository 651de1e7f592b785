// Automation arrays: bounds, element copy semantics, locking and destruction.

#include "platform/SafeArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ComBSTR.h"
#include "platform/tests/CountingObject.h"

namespace {
// Checks the SAFEARRAY functions by building small arrays, acting on them and comparing status
// codes, bounds, memory layout and reference counts. Two parameterized fixtures run one body over
// a table of element types and a table of indexes; the other tests are separate scenarios. Arrays
// pass through create, put or get, and destroy, and an array must have no locks left when it is
// destroyed. Ownership is observed through pointer comparison for strings and through
// CountingObject's counter for interfaces.
struct VectorCase {
  VARTYPE vt;
  UINT elementSize;
  USHORT feature;
};

class SafeArrayVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(SafeArrayVector, DescribesItsElements) {
  const VectorCase c = GetParam();
  // The arguments are type, lower bound and element count, so five elements from -2 give an upper
  // bound of -2 + 5 - 1 = 2. A negative start shows that bounds are signed.
  SAFEARRAY* psa = SafeArrayCreateVector(c.vt, -2, 5);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), c.elementSize);
  EXPECT_TRUE(psa->fFeatures & FADF_HAVEVARTYPE);
  // A zero feature means the type has no flag of its own to check; testing the mask with 0 would
  // always fail.
  if (c.feature) {
    EXPECT_TRUE(psa->fFeatures & c.feature);
  }
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, c.vt);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
  EXPECT_EQ(lower, -2);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

// Pointer-like types take their size from sizeof(void*), so these rows follow the pointer width of
// the build.
INSTANTIATE_TEST_SUITE_P(Types, SafeArrayVector,
                         ::testing::Values(VectorCase{VT_UI1, 1, 0}, VectorCase{VT_I2, 2, 0},
                                           VectorCase{VT_BOOL, 2, 0}, VectorCase{VT_I4, 4, 0},
                                           VectorCase{VT_R4, 4, 0}, VectorCase{VT_R8, 8, 0},
                                           VectorCase{VT_I8, 8, 0}, VectorCase{VT_CY, 8, 0},
                                           VectorCase{VT_BSTR, sizeof(void*), FADF_BSTR},
                                           VectorCase{VT_UNKNOWN, sizeof(void*), FADF_UNKNOWN},
                                           VectorCase{VT_DISPATCH, sizeof(void*), FADF_DISPATCH},
                                           VectorCase{VT_VARIANT, 16, FADF_VARIANT}));

TEST(SafeArray, RefusesTypesAndShapesItCannotHold) {
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_BYREF | VT_I4, 0, 1), nullptr);
  // One element from index 0 is a valid bound, so the first refusal below comes from the dimension
  // count of 0 and the second from the missing bounds.
  SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  // The count still fits in a LONG; it is the product, 2147483647 * 8 = 17179869176 bytes, that is
  // too large.
  EXPECT_EQ(SafeArrayCreateVector(VT_R8, 0, 0x7FFFFFFF), nullptr);  // more than 2 GiB of data
}

TEST(SafeArray, EmptyArrayHasNoElements) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 0);
  ASSERT_NE(psa, nullptr);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
  // An empty range is expressed as an upper bound one below the lower: 0 + 0 - 1 = -1. Even the
  // lower bound is then no valid index.
  EXPECT_EQ(upper, -1);
  LONG index = 0;
  BSTR out = nullptr;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &out), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

struct BoundsCase {
  LONG index;
  HRESULT expected;
};

class SafeArrayBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(SafeArrayBounds, ChecksTheIndexAgainstTheBounds) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 10, 3);  // indexes 10 to 12
  LONG index = GetParam().index;
  LONG value = 42;
  EXPECT_EQ(SafeArrayPutElement(psa, &index, &value), GetParam().expected);
  // Starts at a value other than 42, so the match below can only come from the stored element.
  LONG out = 0;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, &out), GetParam().expected);
  if (SUCCEEDED(GetParam().expected)) {
    EXPECT_EQ(out, 42);
  }
  SafeArrayDestroy(psa);
}

// Covers both edges and their outer neighbours, then the extreme LONG values, where subtracting
// the lower bound of 10 from the smallest one would overflow in 32 bits. That value is written as
// a subtraction because 2147483648 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Indexes, SafeArrayBounds,
                         ::testing::Values(BoundsCase{9, DISP_E_BADINDEX}, BoundsCase{10, S_OK},
                                           BoundsCase{12, S_OK}, BoundsCase{13, DISP_E_BADINDEX},
                                           BoundsCase{-2147483647 - 1, DISP_E_BADINDEX},
                                           BoundsCase{2147483647, DISP_E_BADINDEX}));

TEST(SafeArray, DimensionQueriesOutOfRange) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 1);
  LONG bound = 0;
  // Dimensions are numbered from 1, so 0 is below the range and 2 is past the end of a vector.
  // Null pointers give E_INVALIDARG instead.
  EXPECT_EQ(SafeArrayGetLBound(psa, 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 2, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, TwoDimensionsUseTheFirstIndexFastest) {
  SAFEARRAYBOUND bounds[2] = {{3, 1}, {2, 0}};  // dimension 1: 1..3, dimension 2: 0..1
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(psa, nullptr);
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(psa, 1, &lower);
  SafeArrayGetUBound(psa, 2, &upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 1);
  for (LONG j = 0; j <= 1; ++j) {
    for (LONG i = 1; i <= 3; ++i) {
      LONG index[2] = {i, j};
      // The value encodes both indexes, so its position in memory reveals the layout. With i = 2
      // and j = 1 it is 12, expected at offset (2 - 1) + 3 * 1 = 4.
      LONG value = 10 * j + i;
      ASSERT_EQ(SafeArrayPutElement(psa, index, &value), S_OK);
    }
  }
  LONG* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(std::vector<LONG>(data, data + 6), (std::vector<LONG>{1, 2, 3, 11, 12, 13}));
  // Releases the lock taken by SafeArrayAccessData; otherwise the destroy at the end would be
  // refused.
  SafeArrayUnaccessData(psa);
  // The first index is valid and the second is one past its upper bound, so each dimension has to
  // be checked.
  LONG outside[2] = {1, 2};
  LONG value = 0;
  EXPECT_EQ(SafeArrayGetElement(psa, outside, &value), DISP_E_BADINDEX);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, StringElementsAreCopiedInAndOut) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
  CComBSTR text(std::u16string_view(u"with\0nul", 8));
  LONG index = 0;
  // A BSTR is passed as the pointer itself, whereas reading one back takes the address of a BSTR
  // variable.
  ASSERT_EQ(SafeArrayPutElement(psa, &index, text.m_str), S_OK);
  BSTR* cells = static_cast<BSTR*>(psa->pvData);
  EXPECT_NE(cells[0], text.m_str);  // the array holds its own copy
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(psa, &index, &out), S_OK);
  EXPECT_NE(out, cells[0]);  // and hands out another
  // All 8 characters must survive, including the embedded null; a copy that stopped there would
  // have length 4.
  EXPECT_EQ(SysStringLen(out), 8u);
  SysFreeString(out);
  ASSERT_EQ(SafeArrayPutElement(psa, &index, nullptr), S_OK);  // replacing frees the old copy
  EXPECT_EQ(cells[0], nullptr);
  index = 1;
  // Element 1 was never written. The variable still holds the pointer freed above, so the call
  // must overwrite it with null.
  ASSERT_EQ(SafeArrayGetElement(psa, &index, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  SafeArrayDestroy(psa);  // frees the remaining strings (checked by the leak checker)
}

TEST(SafeArray, InterfaceElementsHoldReferences) {
  CountingObject object;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  LONG index = 0;
  // Each stored pointer adds a reference, even when two cells hold the same object. The expected
  // count runs 2 after both puts, 3 after the get, 2 after Release, 1 after clearing a cell and 0
  // after destruction.
  ASSERT_EQ(SafeArrayPutElement(psa, &index, object.unknown()), S_OK);
  index = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &index, object.unknown()), S_OK);
  EXPECT_EQ(object.references, 2u);
  IUnknown* out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(psa, &index, &out), S_OK);
  EXPECT_EQ(object.references, 3u);
  out->Release();
  ASSERT_EQ(SafeArrayPutElement(psa, &index, nullptr), S_OK);
  EXPECT_EQ(object.references, 1u);
  SafeArrayDestroy(psa);
  EXPECT_EQ(object.references, 0u);
}

TEST(SafeArray, VariantElementsAreDeepCopies) {
  CountingObject object;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  LONG index = 0;
  VARIANT in;
  in.vt = VT_UNKNOWN;
  // The variant borrows the pointer without adding a reference and is never cleared, so the count
  // of 1 below belongs to the array's copy.
  in.punkVal = object.unknown();
  ASSERT_EQ(SafeArrayPutElement(psa, &index, &in), S_OK);
  EXPECT_EQ(object.references, 1u);
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(psa, &index, &out), S_OK);
  EXPECT_EQ(out.vt, VT_UNKNOWN);
  EXPECT_EQ(object.references, 2u);
  VariantClear(&out);
  // Source and destination are the same cell. Clearing the old value before copying would drop the
  // last reference, so the new copy has to be taken first.
  ASSERT_EQ(SafeArrayPutElement(psa, &index, static_cast<VARIANT*>(psa->pvData)), S_OK);  // onto itself
  EXPECT_EQ(object.references, 1u);
  SafeArrayDestroy(psa);
  EXPECT_EQ(object.references, 0u);
  // The assignment inside the call reuses the variable, whose former array is already destroyed. A
  // null source is an error for VT_I4, while for strings and interfaces it empties the cell.
  EXPECT_EQ(SafeArrayPutElement(psa = SafeArrayCreateVector(VT_I4, 0, 1), &index, nullptr), E_INVALIDARG);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, LockedArraysCannotBeDestroyed) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  // A refused destroy must leave the array intact, since the rest of the test goes on using it.
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);  // a second lock
  EXPECT_EQ(data, psa->pvData);
  EXPECT_EQ(psa->cLocks, 2u);
  SAFEARRAYBOUND bigger{4, 0};
  EXPECT_EQ(SafeArrayRedim(psa, &bigger), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
  // The two releases above bring the count from 2 to 0. One more must fail without disturbing the
  // count, or the destroy that follows would not succeed.
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, CopyIsIndependent) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 2);
  CComBSTR text(u"first");
  LONG index = 1;
  SafeArrayPutElement(psa, &index, text.m_str);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
  ASSERT_NE(copy, nullptr);
  LONG lower = 0;
  SafeArrayGetLBound(copy, 1, &lower);
  EXPECT_EQ(lower, 1);
  // The source goes first, so a string shared between the two arrays would already be freed when
  // the copy is read.
  SafeArrayDestroy(psa);
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy, &index, &out), S_OK);
  EXPECT_EQ(std::u16string(out), u"first");
  SysFreeString(out);
  SafeArrayDestroy(copy);
  // The variable still points to the destroyed copy; copying a null array succeeds and must reset
  // it to null.
  EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);
}

TEST(SafeArray, RedimGrowsAndShrinksTheLastDimension) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
  CComBSTR text(u"kept");
  LONG index = 0;
  SafeArrayPutElement(psa, &index, text.m_str);
  // Three elements from 0 give indexes 0 to 2. A vector's only dimension is also its last, the one
  // that can be resized.
  SAFEARRAYBOUND grown{3, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &grown), S_OK);
  LONG upper = 0;
  SafeArrayGetUBound(psa, 1, &upper);
  EXPECT_EQ(upper, 2);
  BSTR out = nullptr;
  index = 2;
  ASSERT_EQ(SafeArrayGetElement(psa, &index, &out), S_OK);
  EXPECT_EQ(out, nullptr);  // new elements start empty
  index = 2;
  // Fills the last cell so that shrinking to one element has a string to free, while the one at
  // index 0 must survive.
  SafeArrayPutElement(psa, &index, text.m_str);
  SAFEARRAYBOUND shrunk{1, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &shrunk), S_OK);  // frees the string cut off
  index = 0;
  ASSERT_EQ(SafeArrayGetElement(psa, &index, &out), S_OK);
  EXPECT_EQ(std::u16string(out), u"kept");
  SysFreeString(out);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, PointerOfIndexAddressesTheCell) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, 5, 4);
  LONG index = 7;
  void* cell = nullptr;
  ASSERT_EQ(SafeArrayPtrOfIndex(psa, &index, &cell), S_OK);
  // The valid indexes are 5 to 8, so index 7 lies 7 - 5 = 2 elements, or 4 bytes, into the data.
  // Index 9 is the first one past the end.
  EXPECT_EQ(cell, static_cast<SHORT*>(psa->pvData) + 2);
  index = 9;
  EXPECT_EQ(SafeArrayPtrOfIndex(psa, &index, &cell), DISP_E_BADINDEX);
  SafeArrayDestroy(psa);
}
}  // namespace
