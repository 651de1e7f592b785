#pragma once
// What the IFR parser keeps of one form set's opcode stream: forms with their
// questions, conditions, options and references to other forms.

#include <optional>
#include <vector>

#include "platform/Guid.h"
#include "platform/Types.h"

namespace ifr {

// Opcodes of the forms representation that the parser acts on.
enum Opcode : BYTE {
  kForm = 1,
  kSubtitle = 2,
  kText = 3,
  kOneOf = 5,
  kCheckbox = 6,
  kNumeric = 7,
  kOption = 9,
  kSuppressIf = 10,
  kEndForm = 11,
  kEndFormSet = 13,
  kFormSet = 14,
  kReference = 15,
  kEndOneOf = 16,
  kValueTest = 18,
  kIdTest = 19,
  kAnd = 21,
  kOr = 22,
  kNot = 23,
  kEndIf = 24,
  kGreyOutIf = 25,
  kOrderedList = 35,
};

// A test of a variable byte range against a value: the question id is the
// byte offset of the tested value in its variable.
struct ValueTest {
  WORD questionId = 0;
  BYTE width = 0;
  WORD value = 0;
};

struct Option {
  WORD token = 0;
  WORD value = 0;
  BYTE flags = 0;
};

struct Question {
  BYTE opcode = 0;
  WORD questionId = 0;
  BYTE width = 0;  // ordered lists: the maximum number of entries
  WORD prompt = 0;
  WORD help = 0;
  BYTE flags = 0;
  WORD minimum = 0;
  WORD maximum = 0;
  WORD step = 0;
  WORD defaultValue = 0;
  std::vector<ValueTest> greyOut;
  std::vector<ValueTest> suppress;
  // One-of questions: the running result of the id-against-id suppress tests.
  bool staticSuppress = false;
  std::vector<Option> options;
};

// {form-set number, form id} names one form across the whole forms database.
struct FormKey {
  WORD formSet = 0;
  WORD formId = 0;
  friend bool operator==(const FormKey&, const FormKey&) = default;
};

struct Form {
  FormKey key;
  WORD title = 0;
  std::vector<Question> oneOfs;
  std::vector<Question> orderedLists;
  std::vector<Question> numerics;
  std::vector<Question> checkboxes;
  std::vector<FormKey> references;
};

struct FormSetOp {
  GUID guid{};
};

struct Forms {
  std::optional<FormSetOp> formSet;  // the last form-set opcode of the stream
  std::vector<Form> forms;
};

}  // namespace ifr
