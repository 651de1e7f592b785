// Smart interface pointers: reference counting, ownership transfer and queries.

#include <gtest/gtest.h>

#include <utility>

#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/tests/CountingObject.h"

namespace {
// CountingObject starts at 0 references and lives on the test's stack, so the count equals the
// number of smart pointers holding it and can still be read after the last release.
TEST(ComPtr, HoldsOneReferenceWhileAlive) {
  CountingObject object;
  {
    CComPtr<IDispatch> first(&object);
    EXPECT_EQ(object.references, 1u);
    CComPtr<IDispatch> second(first);
    EXPECT_EQ(object.references, 2u);
    CComPtr<IDispatch> third;
    third = second;
    EXPECT_EQ(object.references, 3u);
    const CComPtr<IDispatch>& same = third;
    third = same;  // self-assignment changes nothing
    EXPECT_EQ(object.references, 3u);
  }
  EXPECT_EQ(object.references, 0u);
}

TEST(ComPtr, MovingTransfersTheReference) {
  CountingObject object;
  CComPtr<IDispatch> source(&object);
  // The move hands over the reference that is already counted, so the count stays at 1; a copy
  // would make it 2.
  CComPtr<IDispatch> target(std::move(source));
  EXPECT_EQ(source.p, nullptr);
  EXPECT_EQ(object.references, 1u);
  CComPtr<IDispatch> other;
  other = std::move(target);
  EXPECT_EQ(target.p, nullptr);
  EXPECT_EQ(object.references, 1u);
}

TEST(ComPtr, AssigningReleasesTheOldObject) {
  CountingObject a, b;
  CComPtr<IDispatch> ptr(&a);
  // The new object gains a reference and the old one loses its own: a goes from 1 to 0 while b
  // goes from 0 to 1.
  ptr = &b;
  EXPECT_EQ(a.references, 0u);
  EXPECT_EQ(b.references, 1u);
  ptr = nullptr;
  EXPECT_EQ(b.references, 0u);
  EXPECT_TRUE(!ptr);
}

TEST(ComPtr, AttachAndDetachDoNotCount) {
  CountingObject object;
  object.AddRef();  // a reference the caller owns
  CComPtr<IDispatch> ptr;
  // Attach takes over the reference counted by AddRef above. If it counted again, the object would
  // be at 2 and never return to 0.
  ptr.Attach(&object);
  EXPECT_EQ(object.references, 1u);
  IDispatch* raw = ptr.Detach();
  EXPECT_EQ(ptr.p, nullptr);
  EXPECT_EQ(object.references, 1u);
  // Detach gave the reference back to the caller, so it has to be released by hand.
  raw->Release();
  EXPECT_EQ(object.references, 0u);
}

TEST(ComPtr, ReleaseEmptiesThePointer) {
  CountingObject object;
  CComPtr<IDispatch> ptr(&object);
  ptr.Release();
  EXPECT_EQ(ptr.p, nullptr);
  EXPECT_EQ(object.references, 0u);
  ptr.Release();  // twice is harmless
}

TEST(ComPtr, CopyToAddsAReference) {
  CountingObject object;
  CComPtr<IDispatch> ptr(&object);
  IDispatch* out = nullptr;
  ASSERT_EQ(ptr.CopyTo(&out), S_OK);
  EXPECT_EQ(out, &object);
  EXPECT_EQ(object.references, 2u);
  // The copied pointer carries its own reference, which no smart pointer will give back.
  out->Release();
  EXPECT_EQ(ptr.CopyTo(nullptr), E_POINTER);
  CComPtr<IDispatch> empty;
  // out still holds the old address here, so this also shows that an empty pointer writes null
  // over it and answers S_OK.
  ASSERT_EQ(empty.CopyTo(&out), S_OK);
  EXPECT_EQ(out, nullptr);
}

TEST(ComPtr, AddressOfFillsAnEmptyPointer) {
  CountingObject object;
  CComPtr<IUnknown> ptr;
  // The address of an empty smart pointer is that of its raw slot. QueryInterface stores an
  // already counted reference there, hence 1 and not 2.
  ASSERT_EQ(object.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ptr)), S_OK);
  EXPECT_EQ(object.references, 1u);
}

TEST(ComPtr, QueryInterfaceAsksTheObject) {
  CountingObject object(false);
  CComPtr<IUnknown> ptr(object.unknown());
  CComPtr<IDispatch> dispatch;
  EXPECT_EQ(ptr.QueryInterface(&dispatch), E_NOINTERFACE);
  EXPECT_EQ(dispatch.p, nullptr);
  CComPtr<IUnknown> same;
  EXPECT_EQ(ptr.QueryInterface(&same), S_OK);
  EXPECT_EQ(object.references, 2u);
  CComPtr<IUnknown> empty;
  // same is already filled, so the address of its raw member is passed instead of that of the
  // smart pointer.
  EXPECT_EQ(empty.QueryInterface(&same.p), E_POINTER);
}

TEST(ComPtr, ComparesAndTestsIdentity) {
  CountingObject a, b;
  CComPtr<IDispatch> pa(&a);
  EXPECT_TRUE(pa == &a);
  EXPECT_FALSE(pa == &b);
  EXPECT_FALSE(pa == nullptr);
  // unknown() gives another interface of the same object, so identity is compared here, not the
  // pointer value. The counts at the end show that no reference is left over.
  EXPECT_TRUE(pa.IsEqualObject(a.unknown()));
  EXPECT_FALSE(pa.IsEqualObject(b.unknown()));
  EXPECT_FALSE(pa.IsEqualObject(nullptr));
  EXPECT_TRUE(CComPtr<IDispatch>().IsEqualObject(nullptr));
  EXPECT_EQ(a.references, 1u);
  EXPECT_EQ(b.references, 0u);
}

TEST(ComPtr, CreatingAnUnregisteredClassFails) {
  CComPtr<IUnknown> ptr;
  const HRESULT hr = ptr.CoCreateInstance(makeGuid("{0C31E3B3-1492-4B10-BC12-000000000000}"));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(ptr.p, nullptr);
}

TEST(ComQIPtr, QueriesOnConstruction) {
  CountingObject object;
  {
    CComQIPtr<IDispatch> dispatch(object.unknown());
    ASSERT_TRUE(dispatch);
    EXPECT_EQ(object.references, 1u);
    CComQIPtr<IUnknown> unknown(dispatch);
    EXPECT_EQ(object.references, 2u);
    CComQIPtr<IDispatch> copy(dispatch);
    EXPECT_EQ(object.references, 3u);
  }
  EXPECT_EQ(object.references, 0u);
  CountingObject plain(false);
  // A failed query leaves the pointer empty and takes no reference on the object.
  CComQIPtr<IDispatch> none(plain.unknown());
  EXPECT_FALSE(none);
  EXPECT_EQ(plain.references, 0u);
  CComQIPtr<IDispatch> fromNull(static_cast<IUnknown*>(nullptr));
  EXPECT_FALSE(fromNull);
}

TEST(ComQIPtr, AssigningAnotherInterfaceQueries) {
  CountingObject object, plain(false);
  CComQIPtr<IDispatch> ptr;
  ptr = object.unknown();
  EXPECT_EQ(object.references, 1u);
  // The old object is released even though the query on the new one fails.
  ptr = plain.unknown();  // no IDispatch: the pointer ends up empty
  EXPECT_FALSE(ptr);
  EXPECT_EQ(object.references, 0u);
  EXPECT_EQ(plain.references, 0u);
}
}  // namespace
