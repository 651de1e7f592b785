/*
 * Walks the opcodes of one pack in stream order and builds forms from them. Parse checks the head,
 * cuts out each opcode by its own length byte and hands it to a single Parser, whose state carries
 * context from one opcode to the next. Questions and references join the last form, and options
 * join the last one-of or ordered list. Tests read inside a suppress or grey-out scope wait in
 * that state for the next question, so the result depends on the order of the opcodes.
 */
#include "server/release/IfrParser.h"

#include "platform/ByteCursor.h"

namespace {

using namespace ifr;

enum class Mode { kNone, kGreyOut, kSuppress };
enum class Operator { kNone, kAnd, kOr, kNot };

// The shortest length each opcode may have: the bytes the parser reads.
std::size_t minimumLength(BYTE opcode) {
  switch (opcode) {
    case kForm:
      return 6;
    case kOneOf:
    case kOption:
    case kOrderedList:
      return 9;
    case kCheckbox:
      return 12;
    case kNumeric:
      // The opcode and length bytes, id 2, width 1, prompt 2, help 2, flags 1, callback key 2 and
      // four words of limits make 2+2+1+2+2+1+2+8 = 20.
      return 20;
    case kFormSet:
      return 36;
    case kReference:
      return 4;
    case kValueTest:
    case kIdTest:
      return 7;
    default:
      // The opcode and length bytes alone, which lets Parse step over opcodes it does not act on.
      return 2;
  }
}

// Writes straight into the caller's counter and forms, so whatever was added before a failing
// opcode stays there after the error.
class Parser {
 public:
  Parser(WORD& formSetNumber, Forms& out) : formSetNumber_(formSetNumber), out_(out) {}

  // The results of the reads are ignored from here on, so op must already hold at least
  // minimumLength(opcode) bytes.
  HRESULT Opcode(BYTE opcode, ByteCursor op) {
    op.skip(2);
    switch (opcode) {
      case kFormSet: {
        FormSetOp formSet;
        op.guid(formSet.guid);
        out_.formSet = formSet;
        // Forms that follow take the new number: if the counter comes in as 2, they are keyed with
        // 3.
        ++formSetNumber_;
        return S_OK;
      }
      case kForm: {
        Form form;
        op.u16le(form.key.formId);
        op.u16le(form.title);
        form.key.formSet = formSetNumber_;
        out_.forms.push_back(std::move(form));
        mode_ = Mode::kNone;
        optionsToOrderedList_ = false;
        return S_OK;
      }
      case kOneOf:
      case kOrderedList:
      case kCheckbox:
      case kNumeric:
        return AddQuestion(opcode, op);
      case kOption:
        return AddOption(op);
      case kReference: {
        if (out_.forms.empty()) return E_UNEXPECTED;
        // The opcode holds only a form id, so the reference is keyed to the form set being read.
        FormKey key{formSetNumber_, 0};
        op.u16le(key.formId);
        out_.forms.back().references.push_back(key);
        return S_OK;
      }
      case kSuppressIf:
        mode_ = Mode::kSuppress;
        return S_OK;
      case kGreyOutIf:
        mode_ = Mode::kGreyOut;
        return S_OK;
      case kValueTest: {
        ValueTest test;
        op.u16le(test.questionId);
        op.u8(test.width);
        op.u16le(test.value);
        // A test outside both scopes is dropped.
        if (mode_ == Mode::kGreyOut) greyOut_.push_back(test);
        if (mode_ == Mode::kSuppress) suppress_.push_back(test);
        return S_OK;
      }
      case kIdTest: {
        if (mode_ == Mode::kSuppress) CombineIdTest(op);
        return S_OK;
      }
      case kAnd:
        pending_ = Operator::kAnd;
        return S_OK;
      case kOr:
        pending_ = Operator::kOr;
        return S_OK;
      case kNot:
        pending_ = Operator::kNot;
        return S_OK;
      case kEndIf:
        mode_ = Mode::kNone;
        // With no operator pending, the first id test of the next scope replaces the running value
        // instead of combining with it.
        pending_ = Operator::kNone;
        // Tests that no question has taken by the end of the scope must not reach a question
        // behind it.
        greyOut_.clear();
        suppress_.clear();
        return S_OK;
      default:
        return S_OK;
    }
  }

 private:
  HRESULT AddQuestion(BYTE opcode, ByteCursor& op) {
    if (out_.forms.empty()) return E_UNEXPECTED;
    Question q;
    q.opcode = opcode;
    op.u16le(q.questionId);
    op.u8(q.width);
    op.u16le(q.prompt);
    op.u16le(q.help);
    if (opcode == kCheckbox || opcode == kNumeric) op.u8(q.flags);
    if (opcode == kNumeric) {
      op.skip(2);  // callback key
      op.u16le(q.minimum);
      op.u16le(q.maximum);
      op.u16le(q.step);
      op.u16le(q.defaultValue);
    }
    // Only the question right after a scope's tests receives them.
    q.greyOut = std::move(greyOut_);
    q.suppress = std::move(suppress_);
    // A moved-from vector has no guaranteed contents, so both are emptied before they collect
    // again.
    greyOut_.clear();
    suppress_.clear();
    Form& form = out_.forms.back();
    switch (opcode) {
      case kOneOf:
        q.staticSuppress = staticValue_;
        optionsToOrderedList_ = false;
        form.oneOfs.push_back(std::move(q));
        break;
      case kOrderedList:
        optionsToOrderedList_ = true;
        form.orderedLists.push_back(std::move(q));
        break;
      case kCheckbox:
        form.checkboxes.push_back(std::move(q));
        break;
      default:
        form.numerics.push_back(std::move(q));
        break;
    }
    return S_OK;
  }

  HRESULT AddOption(ByteCursor& op) {
    if (out_.forms.empty()) return E_UNEXPECTED;
    // Checkbox and numeric questions leave this choice as it is; a one-of or a new form switches
    // it back to one-ofs.
    auto& owners = optionsToOrderedList_ ? out_.forms.back().orderedLists : out_.forms.back().oneOfs;
    if (owners.empty()) return E_UNEXPECTED;
    Option option;
    op.u16le(option.token);
    op.u16le(option.value);
    op.u8(option.flags);
    owners.back().options.push_back(option);
    return S_OK;
  }

  void CombineIdTest(ByteCursor& op) {
    WORD first = 0, second = 0;
    op.u16le(first);
    op.skip(1);
    op.u16le(second);
    const bool test = first == second;
    // The operator must precede its test and stays pending for later ones. Ids 5 and 5 first give
    // true; after kAnd, ids 5 and 6 turn that into true && false, which is false.
    switch (pending_) {
      case Operator::kNone:
        staticValue_ = test;
        break;
      case Operator::kAnd:
        staticValue_ = staticValue_ && test;
        break;
      case Operator::kOr:
        staticValue_ = staticValue_ || test;
        break;
      case Operator::kNot:
        staticValue_ = !test;
        break;
    }
  }

  WORD& formSetNumber_;
  Forms& out_;
  Mode mode_ = Mode::kNone;
  Operator pending_ = Operator::kNone;
  bool staticValue_ = false;
  bool optionsToOrderedList_ = false;
  std::vector<ValueTest> greyOut_;
  std::vector<ValueTest> suppress_;
};

}  // namespace

HRESULT CIfrParser::Parse(std::span<const std::uint8_t> pack, WORD& formSetNumber, ifr::Forms& out) {
  ByteCursor head(pack);
  DWORD length = 0;
  WORD type = 0;
  if (!head.u32le(length) || !head.u16le(type)) return E_UNEXPECTED;
  // Checked before the length, so a pack of another type is told apart from a broken one whatever
  // its length says.
  if (type != 3) return E_INVALIDARG;
  // The length counts the 6 head bytes, so a pack of length 6 is valid and holds no opcodes.
  if (length < 6 || length > pack.size()) return E_UNEXPECTED;
  const ByteCursor body(pack.first(length));
  Parser parser(formSetNumber, out);
  for (std::size_t offset = 6; offset < length;) {
    ByteCursor at;
    BYTE opcode = 0, opLength = 0;
    if (!body.sub(offset, length - offset, at) || !at.u8(opcode) || !at.u8(opLength)) return E_UNEXPECTED;
    // A zero length ends the stream successfully; it has to be caught before the minimum check,
    // which would make it an error.
    if (opLength == 0) return S_OK;
    ByteCursor op;
    if (opLength < minimumLength(opcode) || !body.sub(offset, opLength, op)) return E_UNEXPECTED;
    const HRESULT hr = parser.Opcode(opcode, op);
    if (FAILED(hr)) return hr;
    offset += opLength;
  }
  return S_OK;
}
