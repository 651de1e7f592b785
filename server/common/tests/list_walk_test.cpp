// The lists' walks on their own: which calls each makes in which order, and
// where each of its stop rules ends it, over a list whose answers a case scripts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/common/ListWalk.h"

namespace {

// An element the scripted list owns; the walk only holds references.
struct Element {
  int index = 0;
  // Starts with the list's own reference, so a count of 1 after a walk proves that each AddRef was
  // matched by a Release.
  int references = 1;
  ULONG AddRef() { return static_cast<ULONG>(++references); }
  ULONG Release() { return static_cast<ULONG>(--references); }
};

// The values index ScriptedList::uses, so a new call needs a larger array there.
enum class Call { None, First, Next, Eol };

// A list of `size` elements with a cursor, as the server's lists keep one;
// the call named `failing` answers `failure` at its `failAt`-th use (from 1),
// the element at `nullAt` is handed out as null, and EOL answers true once
// the cursor reaches `endAt`.
struct ScriptedList {
  int size = 0;
  // None is not passed to fails(), so by default no call fails.
  Call failing = Call::None;
  int failAt = 1;
  HRESULT failure = E_UNEXPECTED;
  // Compared with the cursor; while unset it equals no index and no element is null.
  std::optional<int> nullAt;
  // EOL answers true from this cursor on (the list's size unless set).
  std::optional<int> endAt;
  // The element whose visit fails, for the report's walks.
  std::optional<int> visitFailsAt;

  std::vector<Element> elements;
  int cursor = 0;
  // How often each call was made, counted from the start of the case and not reset by GetFirst.
  int uses[4] = {};
  // Calls and visits in the order they happened, each followed by a space, so that one string
  // comparison checks the whole sequence.
  std::string log;

  // Must run before the walk and on the list that the walk will use: handOut gives out pointers
  // into `elements`, which must not be resized while they are held.
  void prepare() {
    elements.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) elements[static_cast<std::size_t>(i)].index = i;
  }
  // The increment comes first, so uses count from 1 and are counted for every call, scripted to
  // fail or not. With failing = Eol and failAt = 2, the first get_EOL passes and the second fails.
  bool fails(Call call) { return ++uses[static_cast<int>(call)] == failAt && failing == call; }
  void handOut(Element** out) {
    *out = nullptr;
    // Leaves null in *out without an error, so a walk has to check the pointer as well as the
    // HRESULT.
    if (cursor >= size || nullAt == cursor) return;
    *out = &elements[static_cast<std::size_t>(cursor)];
    (*out)->AddRef();
  }

  HRESULT GetFirst(Element** out) {
    log += "first ";
    // A scripted failure returns before the cursor or *out is touched.
    if (fails(Call::First)) return failure;
    cursor = 0;
    handOut(out);
    return S_OK;
  }
  HRESULT GetNext(Element** out) {
    log += "next ";
    if (fails(Call::Next)) return failure;
    // Stepping off the last element is still S_OK: with size 3 the cursor goes from 2 to 3 and
    // null is handed out. Only a further GetNext fails.
    if (cursor >= size) return E_FAIL;
    ++cursor;
    handOut(out);
    return S_OK;
  }
  HRESULT get_EOL(VARIANT_BOOL* atEnd) {
    log += "eol ";
    if (fails(Call::Eol)) return failure;
    *atEnd = cursor >= endAt.value_or(size) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
};

// One run of walkList: the script, what the visit answers, and the result and log expected from
// them.
struct Case {
  const char* name;
  ScriptedList list;
  // The visit's answer for the element at this index; S_OK for the others.
  std::optional<int> visitAnswersAt;
  HRESULT visitAnswer = S_OK;
  HRESULT result;
  std::string log;
};

// For cases in which every visit answers S_OK; the others are built field by field.
Case walkCase(const char* name, ScriptedList list, HRESULT result, std::string log) {
  return {name, list, std::nullopt, S_OK, result, std::move(log)};
}

// The `at`-th use of `call` fails, counted from 1, with the list's default failure E_UNEXPECTED.
ScriptedList failingAt(int size, Call call, int at) {
  ScriptedList list;
  list.size = size;
  list.failing = call;
  list.failAt = at;
  return list;
}

// walkList asks EOL before it looks at the element, so the null that an empty list hands out is no
// error: with size 0 the cursor is already at the end and the walk answers S_OK.
TEST(ListWalk, AsksForTheEndBeforeEachElementAndStopsWhereItsRulesSay) {
  ScriptedList empty, three;
  three.size = 3;
  ScriptedList nullSecond = three;
  // At cursor 1 of 3 EOL still answers false, so the null element itself must produce E_POINTER.
  nullSecond.nullAt = 1;
  std::vector<Case> cases = {
      walkCase("an empty list: first, then the end", empty, S_OK, "first eol "),
      walkCase("every element, the end asked before each", three, S_OK,
               "first eol visit0 next eol visit1 next eol visit2 next eol "),
      walkCase("a failing first ends the walk with its answer", failingAt(3, Call::First, 1), E_UNEXPECTED,
               "first "),
      walkCase("a failing end before the first element", failingAt(3, Call::Eol, 1), E_UNEXPECTED,
               "first eol "),
      walkCase("a failing end after an element", failingAt(3, Call::Eol, 2), E_UNEXPECTED,
               "first eol visit0 next eol "),
      walkCase("a failing next, after its element was visited", failingAt(3, Call::Next, 2), E_UNEXPECTED,
               "first eol visit0 next eol visit1 next "),
      walkCase("a null element before the end is no element to visit", nullSecond, E_POINTER,
               "first eol visit0 next eol "),
  };
  // S_FALSE is a success code, but walkList goes on only for S_OK. The log therefore ends at
  // visit1, with no GetNext after it.
  Case falseAnswer{"a visit answering S_FALSE stops the walk with it",
                   three,
                   1,
                   S_FALSE,
                   S_FALSE,
                   "first eol visit0 next eol visit1 "};
  Case failedVisit{"a failing visit stops the walk with its answer",
                   three,
                   0,
                   E_ACCESSDENIED,
                   E_ACCESSDENIED,
                   "first eol visit0 "};
  cases.push_back(falseAnswer);
  cases.push_back(failedVisit);

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Done on the vector's own copy of the case, after all copying, because the walk gets a
    // pointer to this list.
    c.list.prepare();
    const HRESULT hr = walkList<Element>(&c.list, [&](Element* element) {
      c.list.log += "visit" + std::to_string(element->index) + " ";
      // An unset visitAnswersAt matches no index, so every visit then answers S_OK.
      return c.visitAnswersAt == element->index ? c.visitAnswer : S_OK;
    });
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(c.list.log, c.log);
    // The walk keeps no reference once it ends.
    for (const Element& element : c.list.elements) EXPECT_EQ(element.references, 1) << element.index;
  }
}

// The report's two walks over the same scripted lists: where each asks for
// the end, what a failing or empty first or next means, and what ended it.
struct ReportWalkCase {
  const char* name;
  ScriptedList list;
  HRESULT result;
  // Stays NoFirst when a visit or EOL fails, even after elements were visited, because the walk
  // sets it at its start and changes it only for a normal end.
  ListEnd end;
  std::string log;
};

// An element handed out while EOL already answers true: a list whose end
// comes one element early.
ScriptedList endsEarly(int size, int endAt) {
  ScriptedList list;
  list.size = size;
  list.endAt = endAt;
  return list;
}

// Takes the walk as a callable, so both end rules run through the same checks of result, end, log
// and references.
template <class Walk>
void runReportWalkCases(Walk walk, std::vector<ReportWalkCase> cases) {
  for (ReportWalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.list.prepare();
    // Preset to a value other than the NoFirst the walk begins with, so a walk that left `end`
    // alone would fail the cases expecting NoFirst.
    ListEnd end = ListEnd::EolSaidSo;
    const HRESULT hr = walk(
        &c.list,
        [&](Element* element) {
          c.list.log += "visit" + std::to_string(element->index) + " ";
          return element->index == c.list.visitFailsAt ? E_ACCESSDENIED : S_OK;
        },
        &end);
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(c.list.log, c.log);
    // Also covers the element handed out together with the end, which is released without a visit.
    for (const Element& element : c.list.elements) EXPECT_EQ(element.references, 1) << element.index;
  }
}

ScriptedList sized(int size) {
  ScriptedList list;
  list.size = size;
  return list;
}

// The visit lambda answers E_ACCESSDENIED at index `at`, counted from 0, unlike failAt.
ScriptedList visitFailingAt(int size, int at) {
  ScriptedList list = sized(size);
  list.visitFailsAt = at;
  return list;
}

// With endsEarly(3, 2) the second GetNext moves the cursor to 2 and hands out element 2, then EOL
// answers true because 2 >= 2, and that element is dropped. In the full list of three the third
// GetNext hands out null, so the walk ends before another EOL and reports NextGaveNone.
TEST(ListWalk, AskingTheEndAfterEachNextVisitsTheFirstUnaskedAndDropsWhatComesWithTheEnd) {
  runReportWalkCases([](ScriptedList* list, auto visit,
                        ListEnd* end) { return walkAskingEndAfterNext<Element>(list, visit, end); },
                     {
                         {"an empty list: nothing to visit", sized(0), S_OK, ListEnd::NoFirst, "first "},
                         {"every element, the end asked after each next", sized(3), S_OK,
                          ListEnd::NextGaveNone, "first visit0 next eol visit1 next eol visit2 next "},
                         {"the element that comes with the end is not visited", endsEarly(3, 2), S_OK,
                          ListEnd::EolSaidSo, "first visit0 next eol visit1 next eol "},
                         {"a failing first is an empty list", failingAt(3, Call::First, 1), S_OK,
                          ListEnd::NoFirst, "first "},
                         {"a failing next is the end", failingAt(3, Call::Next, 2), S_OK,
                          ListEnd::NextGaveNone, "first visit0 next eol visit1 next "},
                         {"a failing end stops the walk with its answer", failingAt(3, Call::Eol, 1),
                          E_UNEXPECTED, ListEnd::NoFirst, "first visit0 next eol "},
                         {"a failing visit stops the walk with its answer", visitFailingAt(3, 1),
                          E_ACCESSDENIED, ListEnd::NoFirst, "first visit0 next eol visit1 "},
                     });
}

// With endsEarly(3, 1) EOL is false at cursor 0 and true at cursor 1, after visit1; the GetNext
// that follows still hands out element 2, which is dropped, and the end is EolSaidSo. In the full
// list EOL is still false at cursor 2, so the null from the last GetNext ends the walk as
// NextGaveNone.
TEST(ListWalk, AskingTheEndBeforeEachNextStillTakesTheNextAndTellsARunOutFromAnAnnouncedEnd) {
  runReportWalkCases([](ScriptedList* list, auto visit,
                        ListEnd* end) { return walkAskingEndBeforeNext<Element>(list, visit, end); },
                     {
                         {"an empty list: nothing to visit", sized(0), S_OK, ListEnd::NoFirst, "first "},
                         {"every element, the end asked before each next", sized(3), S_OK,
                          ListEnd::NextGaveNone, "first visit0 eol next visit1 eol next visit2 eol next "},
                         {"an end announced before a next that still hands one out", endsEarly(3, 1), S_OK,
                          ListEnd::EolSaidSo, "first visit0 eol next visit1 eol next "},
                         {"a failing first is an empty list", failingAt(3, Call::First, 1), S_OK,
                          ListEnd::NoFirst, "first "},
                         {"a failing next is the end", failingAt(3, Call::Next, 2), S_OK,
                          ListEnd::NextGaveNone, "first visit0 eol next visit1 eol next "},
                         {"a failing end stops the walk with its answer", failingAt(3, Call::Eol, 2),
                          E_UNEXPECTED, ListEnd::NoFirst, "first visit0 eol next visit1 eol "},
                         {"a failing visit stops the walk with its answer", visitFailingAt(3, 0),
                          E_ACCESSDENIED, ListEnd::NoFirst, "first visit0 "},
                     });
}

TEST(ListWalk, NoListIsAnInvalidPointer) {
  int visits = 0;
  const auto visit = [&](Element*) { return ++visits, S_OK; };
  // The cast gives the template a list type to deduce, which a bare nullptr would not.
  EXPECT_EQ(walkList<Element>(static_cast<ScriptedList*>(nullptr), visit), E_POINTER);
  EXPECT_EQ(walkAskingEndAfterNext<Element>(static_cast<ScriptedList*>(nullptr), visit), E_POINTER);
  EXPECT_EQ(walkAskingEndBeforeNext<Element>(static_cast<ScriptedList*>(nullptr), visit), E_POINTER);
  // The null check has to come before any visit.
  EXPECT_EQ(visits, 0);
}

}  // namespace
