#!/usr/bin/python3
"""Turns the server's IDL into C++: the interface header, and the dispatch and
class tables that late-bound calls and registration read.

    gen_typelib.py <library.idl> <output folder> <base name>

writes <base>.h (interfaces, identifiers, enumerations), <base>Dispatch.h
(the per-interface dispatch table accessors), <base>Tables.cpp (dispatch
tables, one thunk per member, interface and class tables) and <base>Forwarding.h
(a forwarding base per interface, for decorators).

Only the IDL subset the server uses is understood; anything else stops the
build with a message naming the line, so the definition cannot drift silently.
"""

import re
import sys
from dataclasses import dataclass, field

# ---------------------------------------------------------------- parsing


class IdlError(Exception):
    pass


@dataclass
class Param:
    name: str
    type: str  # normalised IDL type, e.g. "BSTR*", "SAFEARRAY(BSTR)*", "IWorkspace**"
    direction: str  # "in", "out", "inout", "retval"


@dataclass
class Member:
    name: str
    kind: str  # "method", "propget", "propput"
    dispid: int | None
    help: str | None
    params: list

    @property
    def cpp_name(self):
        return {"method": "", "propget": "get_", "propput": "put_"}[self.kind] + self.name

    @property
    def help_text(self):
        if self.help is not None:
            return self.help
        return ("method " if self.kind == "method" else "property ") + self.name


@dataclass
class Interface:
    name: str
    base: str
    attrs: dict
    members: list = field(default_factory=list)

    @property
    def dual(self):
        return "dual" in self.attrs


@dataclass
class Coclass:
    name: str
    attrs: dict
    interfaces: list  # (name, is_default)


@dataclass
class Enum:
    name: str
    values: list  # (name, int)


@dataclass
class Library:
    name: str
    attrs: dict
    forwards: list = field(default_factory=list)
    enums: list = field(default_factory=list)
    interfaces: list = field(default_factory=list)
    coclasses: list = field(default_factory=list)


def strip_comments(text):
    # Keeps line breaks so that error positions still name the right line.
    return re.sub(r"//[^\n]*", "", text)


def split_top_level(text, separator=","):
    parts, depth, quoted, current = [], 0, False, []
    for ch in text:
        if ch == '"':
            quoted = not quoted
        elif not quoted and ch in "([":
            depth += 1
        elif not quoted and ch in ")]":
            depth -= 1
        if ch == separator and depth == 0 and not quoted:
            parts.append("".join(current).strip())
            current = []
        else:
            current.append(ch)
    tail = "".join(current).strip()
    if tail:
        parts.append(tail)
    return parts


def parse_attrs(text):
    attrs = {}
    for item in split_top_level(text or ""):
        m = re.fullmatch(r"(\w+)\s*(?:\((.*)\))?", item, re.S)
        if not m:
            raise IdlError(f"unreadable attribute '{item}'")
        value = m.group(2)
        if value is not None:
            value = value.strip()
            if value.startswith('"') and value.endswith('"'):
                value = value[1:-1]
        attrs[m.group(1)] = value
    return attrs


ATTRS = r"(?:\[(?P<attrs>[^\]]*)\]\s*)?"
TOP_LEVEL = [
    ("importlib", re.compile(r'importlib\s*\(\s*"[^"]*"\s*\)\s*;')),
    ("forward", re.compile(r"interface\s+(?P<name>\w+)\s*;")),
    ("enum", re.compile(r"typedef\s+enum\s+(?P<name>\w+)\s*\{(?P<body>[^}]*)\}\s*(?P<alias>\w+)\s*;")),
    ("interface", re.compile(ATTRS + r"interface\s+(?P<name>\w+)\s*:\s*(?P<base>\w+)\s*\{(?P<body>.*?)\}\s*;", re.S)),
    ("coclass", re.compile(ATTRS + r"coclass\s+(?P<name>\w+)\s*\{(?P<body>.*?)\}\s*;", re.S)),
]
MEMBER = re.compile(ATTRS + r"HRESULT\s+(?P<name>\w+)\s*\((?P<params>.*?)\)\s*;", re.S)
PARAM = re.compile(r"\[(?P<attrs>[^\]]*)\]\s*(?P<type>.+?)\s*(?P<name>\w+)", re.S)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def parse_library(text):
    text = strip_comments(text)
    m = re.compile(r"\s*\[(?P<attrs>[^\]]*)\]\s*library\s+(?P<name>\w+)\s*\{", re.S).match(text)
    if not m:
        raise IdlError("line 1: expected '[attributes] library NAME {'")
    lib = Library(m.group("name"), parse_attrs(m.group("attrs")))
    pos = m.end()
    while True:
        ws = re.compile(r"\s*").match(text, pos)
        pos = ws.end()
        if re.compile(r"\}\s*;\s*$").match(text, pos):
            return lib
        for kind, pattern in TOP_LEVEL:
            mm = pattern.match(text, pos)
            if mm:
                break
        else:
            raise IdlError(f"line {line_of(text, pos)}: unexpected text '{text[pos:pos + 40].strip()}'")
        try:
            add_definition(lib, kind, mm)
        except IdlError as error:
            raise IdlError(f"line {line_of(text, pos)}: {error}") from None
        pos = mm.end()


def add_definition(lib, kind, m):
    if kind == "forward":
        lib.forwards.append(m.group("name"))
    elif kind == "enum":
        values, next_value = [], 0
        for item in split_top_level(m.group("body")):
            em = re.fullmatch(r"(\w+)\s*(?:=\s*(-?(?:0x[0-9A-Fa-f]+|\d+)))?", item)
            if not em:
                raise IdlError(f"unreadable enumerator '{item}'")
            if em.group(2) is not None:
                next_value = int(em.group(2), 0)
            values.append((em.group(1), next_value))
            next_value += 1
        lib.enums.append(Enum(m.group("alias"), values))
    elif kind == "interface":
        itf = Interface(m.group("name"), m.group("base"), parse_attrs(m.group("attrs")))
        body, pos = m.group("body"), 0
        while True:
            pos = re.compile(r"\s*").match(body, pos).end()
            if pos >= len(body):
                break
            mm = MEMBER.match(body, pos)
            if not mm:
                raise IdlError(f"{itf.name}: unreadable member '{body[pos:pos + 40].strip()}'")
            itf.members.append(parse_member(itf.name, mm))
            pos = mm.end()
        lib.interfaces.append(itf)
    elif kind == "coclass":
        interfaces = []
        for item in body_items(m.group("body")):
            cm = re.fullmatch(r"(\[\s*default\s*\]\s*)?interface\s+(\w+)", item)
            if not cm:
                raise IdlError(f"coclass {m.group('name')}: unreadable entry '{item}'")
            interfaces.append((cm.group(2), cm.group(1) is not None))
        lib.coclasses.append(Coclass(m.group("name"), parse_attrs(m.group("attrs")), interfaces))


def body_items(body):
    return [item.strip() for item in body.split(";") if item.strip()]


def parse_member(interface_name, m):
    attrs = parse_attrs(m.group("attrs"))
    kind = "propget" if "propget" in attrs else "propput" if "propput" in attrs else "method"
    dispid = int(attrs["id"], 0) if "id" in attrs else None
    params = []
    for text in split_top_level(m.group("params")):
        pm = PARAM.fullmatch(text.strip())
        if not pm:
            raise IdlError(f"{interface_name}::{m.group('name')}: unreadable parameter '{text}'")
        pattrs = parse_attrs(pm.group("attrs"))
        if "retval" in pattrs:
            direction = "retval"
        elif "in" in pattrs and "out" in pattrs:
            direction = "inout"
        elif "out" in pattrs:
            direction = "out"
        elif "in" in pattrs:
            direction = "in"
        else:
            raise IdlError(f"{interface_name}::{m.group('name')}: parameter '{pm.group('name')}' has no direction")
        params.append(Param(pm.group("name"), re.sub(r"\s+", "", pm.group("type")), direction))
    return Member(m.group("name"), kind, dispid, attrs.get("helpstring"), params)


# ---------------------------------------------------------------- checking

SCALARS = {"BSTR": "Bstr", "long": "Long", "short": "Short", "VARIANT_BOOL": "Bool", "VARIANT": "Variant",
           "HRESULT": "Hresult"}
CPP_TYPES = {"long": "LONG", "short": "SHORT", "SAFEARRAY(BSTR)": "SAFEARRAY*"}
PLATFORM_INTERFACES = {"IUnknown", "IDispatch", "IStream"}


class Types:
    def __init__(self, lib):
        self.interfaces = {i.name for i in lib.interfaces} | PLATFORM_INTERFACES | set(lib.forwards)
        self.dispatchable = {i.name for i in lib.interfaces if i.base == "IDispatch"} | {"IDispatch"}
        self.enums = {e.name for e in lib.enums}

    def split(self, idl_type):
        base = idl_type.rstrip("*")
        return base, len(idl_type) - len(base)

    def known(self, base):
        return base in SCALARS or base in self.interfaces or base in self.enums or base in (
            "BYTE", "GUID", "SAFEARRAY(BSTR)")

    def cpp(self, idl_type):
        base, depth = self.split(idl_type)
        return CPP_TYPES.get(base, base) + "*" * depth


def check(lib):
    types = Types(lib)
    for itf in lib.interfaces:
        if itf.base not in ("IDispatch", "IUnknown"):
            raise IdlError(f"{itf.name}: base {itf.base} is not supported")
        if itf.dual != (itf.base == "IDispatch"):
            raise IdlError(f"{itf.name}: dual interfaces derive from IDispatch, custom ones from IUnknown")
        if "uuid" not in itf.attrs:
            raise IdlError(f"{itf.name}: no uuid")
        assign_dispids(itf)
        for member in itf.members:
            for index, param in enumerate(member.params):
                base, _ = types.split(param.type)
                if not types.known(base):
                    raise IdlError(f"{itf.name}::{member.name}: unknown type {param.type}")
                if param.direction == "retval" and index != len(member.params) - 1:
                    raise IdlError(f"{itf.name}::{member.name}: retval must be the last parameter")
            if member.kind == "propget" and (not member.params or member.params[-1].direction != "retval"):
                raise IdlError(f"{itf.name}::{member.name}: a property get needs a retval")
            if member.kind == "propput" and (len(member.params) != 1 or member.params[0].direction != "in"):
                raise IdlError(f"{itf.name}::{member.name}: a property put takes one [in] value")
    names = [c.name for c in lib.coclasses]
    if len(names) != len(set(names)):
        raise IdlError("duplicate coclass")
    known = {i.name for i in lib.interfaces}
    for co in lib.coclasses:
        for attr in ("uuid", "progid", "threading", "script", "helpstring"):
            if attr not in co.attrs:
                raise IdlError(f"coclass {co.name}: missing {attr}")
        if co.attrs["threading"] not in THREADING:
            raise IdlError(f"coclass {co.name}: threading must be one of {sorted(THREADING)}")
        if not co.attrs["progid"].endswith(".1"):
            raise IdlError(f"coclass {co.name}: the ProgID must end with '.1'")
        if sum(1 for _, default in co.interfaces if default) != 1:
            raise IdlError(f"coclass {co.name}: exactly one default interface")
        for name, _ in co.interfaces:
            if name not in known:
                raise IdlError(f"coclass {co.name}: unknown interface {name}")
    return types


def assign_dispids(itf):
    """Members without id() get the next number after the last one, as the IDL
    compiler numbers them; a get and a put of one property share theirs."""
    if not itf.dual:
        return
    next_id, by_property = 1, {}
    for member in itf.members:
        if member.dispid is None:
            if member.kind != "method" and member.name in by_property:
                member.dispid = by_property[member.name]
            else:
                member.dispid = next_id
        next_id = max(next_id, member.dispid + 1)
        if member.kind != "method":
            by_property.setdefault(member.name, member.dispid)
    seen = {}
    for member in itf.members:
        other = seen.get(member.dispid)
        if other is not None:
            pair = {other.kind, member.kind} == {"propget", "propput"} and other.name == member.name
            if not pair:
                raise IdlError(f"{itf.name}: dispid {member.dispid} used by {other.name} and {member.name}")
        seen.setdefault(member.dispid, member)


THREADING = {"apartment": "Apartment", "both": "both", "free": "Free"}

# ---------------------------------------------------------------- C++ output


def guid_text(attrs):
    return "{" + attrs["uuid"].upper() + "}"


def u16(text):
    return 'u"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_header(lib, types, base):
    out = []
    emit = out.append
    emit("#pragma once")
    emit(f"// Generated from {base}.idl by gen_typelib.py; do not edit.")
    emit("// The server's interfaces in vtable order, with their identifiers.")
    emit("")
    emit("#include <cstddef>")
    emit("")
    emit('#include "platform/Dispatch.h"')
    emit('#include "platform/SafeArray.h"')
    emit('#include "platform/Stream.h"')
    emit("")
    emit(f'inline constexpr GUID LIBID_{lib.name} = makeGuid("{guid_text(lib.attrs)}");')
    emit("")
    for enum in lib.enums:
        emit(f"enum {enum.name} : LONG {{")
        for name, value in enum.values:
            emit(f"  {name} = {value},")
        emit("};")
        emit("")
    for itf in lib.interfaces:
        emit(f"struct {itf.name};")
    emit("")
    for itf in lib.interfaces:
        emit(f"struct {itf.name} : {itf.base} {{")
        emit(f'  QRN_INTERFACE_IID("{guid_text(itf.attrs)}");')
        for member in itf.members:
            params = ", ".join(f"{types.cpp(p.type)} {p.name}" for p in member.params)
            emit(f"  virtual HRESULT {member.cpp_name}({params}) = 0;")
        emit("};")
        emit("")
    for itf in lib.interfaces:
        emit(f"inline constexpr IID IID_{itf.name} = {itf.name}::iid;")
    emit("")
    for co in lib.coclasses:
        emit(f'inline constexpr CLSID CLSID_{co.name} = makeGuid("{guid_text(co.attrs)}");')
    emit("")
    emit("// The classes of the library, in object-map order.")
    emit(f"inline constexpr std::size_t kTypeLibraryCoclassCount = {len(lib.coclasses)};")
    emit("")
    return "\n".join(out)


def write_dispatch_header(lib, base):
    out = [
        "#pragma once",
        f"// Generated from {base}.idl by gen_typelib.py; do not edit.",
        "// The dispatch table of each dual interface, found by overload on the",
        "// interface type (IDispatchImpl asks with a null pointer of its interface).",
        "",
        f'#include "server/typelib/{base}.h"',
        '#include "server/typelib/DispatchTable.h"',
        "",
    ]
    for itf in lib.interfaces:
        if itf.dual:
            out.append(f"const DispatchInterface& dispatchInterfaceOf(const {itf.name}*);")
    out.append("")
    return "\n".join(out)


class ThunkWriter:
    """One thunk per member: it takes the coerced arguments from the call,
    calls the vtable method and hands the retval back to the call."""

    def __init__(self, types):
        self.types = types

    def dispatch_type(self, param):
        base, depth = self.types.split(param.type)
        if base in SCALARS and depth == (0 if param.direction == "in" else 1):
            return SCALARS[base]
        if base in self.types.interfaces and depth == (1 if param.direction == "in" else 2):
            return "Interface"
        if base in self.types.enums and depth == 1 and param.direction == "retval":
            return "Enum"
        if base == "SAFEARRAY(BSTR)" and depth == 1 and param.direction in ("out", "inout"):
            return "BstrArray"
        if base == "BYTE" and depth == 1 and param.direction == "in":
            return "Bytes"
        return None  # no VARIANT form: such a member answers DISP_E_BADVARTYPE late-bound

    def late_bindable(self, member):
        return all(self.dispatch_type(p) is not None for p in member.params)

    def param_entry(self, param):
        kind = self.dispatch_type(param) or "Unsupported"
        base, _ = self.types.split(param.type)
        query = "nullptr"
        if kind == "Interface" and param.direction == "in":
            query = f"&queryInterfaceAs<{base}>"
        direction = {"in": "In", "out": "Out", "inout": "InOut", "retval": "RetVal"}[param.direction]
        dispatchable = "true" if base in self.types.dispatchable else "false"
        return (f"{{{u16(param.name)}, DispatchType::{kind}, DispatchDirection::{direction}, "
                f"{dispatchable}, {query}}}")

    def thunk(self, itf, member, function):
        lines = [f"HRESULT {function}(void* self, [[maybe_unused]] DispatchCall& call) {{"]
        args, after = [], []
        for index, param in enumerate(member.params):
            kind = self.dispatch_type(param)
            base, _ = self.types.split(param.type)
            if param.direction == "in":
                if kind == "Interface":
                    args.append(f"call.inInterface<{base}>({index})")
                else:
                    args.append(f"call.in{kind}({index})")
            elif param.direction in ("out", "inout"):
                args.append(f"call.ref{kind}({index})")
            else:
                local = f"{self.types.cpp(param.type[:-1])} result{{}};"
                lines.append(f"  {local}")
                args.append("&result")
                if kind == "Interface":
                    after.append("  call.setResultInterface(result);")
                elif kind == "Enum":
                    after.append("  call.setResultLong(static_cast<LONG>(result));")
                else:
                    after.append(f"  call.setResult{kind}(result);")
        lines.append(f"  const HRESULT hr = static_cast<{itf.name}*>(self)->{member.cpp_name}({', '.join(args)});")
        lines.extend(after)
        lines.append("  return hr;")
        lines.append("}")
        return lines


def write_tables(lib, types, base):
    writer = ThunkWriter(types)
    out = []
    emit = out.append
    emit(f"// Generated from {base}.idl by gen_typelib.py; do not edit.")
    emit("// Dispatch tables with one thunk per member, and the interface and class")
    emit("// tables that registration and clients read.")
    emit("")
    emit(f'#include "server/typelib/{base}Dispatch.h"')
    emit('#include "server/typelib/DispatchCall.h"')
    emit('#include "server/typelib/TypeLibrary.h"')
    emit("")
    emit("#include <iterator>")
    emit("")
    emit("namespace {")
    emit("")
    emit("template <class T>")
    emit("HRESULT queryInterfaceAs(IUnknown* from, IUnknown** held) {")
    emit("  T* typed = nullptr;")
    emit("  const HRESULT hr = from->QueryInterface(uuidof<T>(), reinterpret_cast<void**>(&typed));")
    emit("  *held = typed;")
    emit("  return hr;")
    emit("}")
    emit("")
    for itf in lib.interfaces:
        if not itf.dual:
            continue
        entries = []
        for number, member in enumerate(itf.members):
            stem = f"{itf.name}_{number}_{member.cpp_name}"
            params = "nullptr"
            if member.params:
                emit(f"constexpr DispatchParam k{stem}_params[] = {{")
                for param in member.params:
                    emit(f"    {writer.param_entry(param)},")
                emit("};")
                params = f"k{stem}_params"
            thunk = "nullptr"
            if writer.late_bindable(member):
                thunk = f"invoke_{stem}"
                out.extend(writer.thunk(itf, member, thunk))
            emit("")
            kind = {"method": "Method", "propget": "PropertyGet", "propput": "PropertyPut"}[member.kind]
            entries.append(f"    {{{u16(member.name)}, {member.dispid}, DispatchKind::{kind}, {params}, "
                           f"{len(member.params)}, {thunk}, {u16(member.help_text)}}},")
        emit(f"constexpr DispatchMember k{itf.name}_members[] = {{")
        out.extend(entries)
        emit("};")
        emit(f"constexpr DispatchInterface k{itf.name}_dispatch{{{u16(itf.name)}, &IID_{itf.name}, "
             f"k{itf.name}_members, std::size(k{itf.name}_members)}};")
        emit("")
    for itf in lib.interfaces:
        emit(f"constexpr const char16_t* k{itf.name}_vtable[] = {{")
        for member in itf.members:
            emit(f"    {u16(member.cpp_name)},")
        emit("};")
    emit("")
    emit("constexpr InterfaceInfo kInterfaces[] = {")
    for itf in lib.interfaces:
        dispatch = f"&k{itf.name}_dispatch" if itf.dual else "nullptr"
        emit(f"    {{{u16(itf.name)}, &IID_{itf.name}, {str(itf.dual).lower()}, "
             f"{str('hidden' in itf.attrs).lower()}, {u16(itf.attrs.get('helpstring', ''))}, "
             f"k{itf.name}_vtable, std::size(k{itf.name}_vtable), {dispatch}}},")
    emit("};")
    emit("")
    emit("constexpr CoclassInfo kCoclasses[] = {")
    for co in lib.coclasses:
        progid = co.attrs["progid"]
        default = next(name for name, is_default in co.interfaces if is_default)
        flags = [f"{str(attr not in co.attrs).lower()}" for attr in ("nocurver", "noprogrammable", "notypelib")]
        emit(f"    {{{u16(co.name)}, &CLSID_{co.name}, {u16(co.attrs['helpstring'])}, {u16(progid)}, "
             f"{u16(progid[:-2])}, {u16(THREADING[co.attrs['threading']])}, {int(co.attrs['script'])}, "
             f"{str('noncreatable' not in co.attrs).lower()}, {', '.join(flags)}, &IID_{default}}},")
    emit("};")
    emit("")
    emit("}  // namespace")
    emit("")
    for itf in lib.interfaces:
        if itf.dual:
            emit(f"const DispatchInterface& dispatchInterfaceOf(const {itf.name}*) {{ return k{itf.name}_dispatch; }}")
    emit("")
    major, _, minor = lib.attrs.get("version", "1.0").partition(".")
    emit("const TypeLibraryInfo& serverTypeLibrary() {")
    emit(f"  static constexpr TypeLibraryInfo library{{{u16(lib.name)}, &LIBID_{lib.name}, {int(major)}, "
         f"{int(minor or 0)}, {lib.attrs.get('lcid', '0')}, {u16(lib.attrs.get('helpstring', ''))}, "
         "kInterfaces, kCoclasses};")
    emit("  return library;")
    emit("}")
    emit("")
    return "\n".join(out)

DISPATCH_FORWARDS = [
    ("GetTypeInfoCount", [("UINT*", "pctinfo")]),
    ("GetTypeInfo", [("UINT", "iTInfo"), ("LCID", "lcid"), ("ITypeInfo**", "ppTInfo")]),
    ("GetIDsOfNames", [("REFIID", "riid"), ("LPOLESTR*", "rgszNames"), ("UINT", "cNames"), ("LCID", "lcid"),
                       ("DISPID*", "rgDispId")]),
    ("Invoke", [("DISPID", "dispIdMember"), ("REFIID", "riid"), ("LCID", "lcid"), ("WORD", "wFlags"),
                ("DISPPARAMS*", "pDispParams"), ("VARIANT*", "pVarResult"), ("EXCEPINFO*", "pExcepInfo"),
                ("UINT*", "puArgErr")]),
]


def write_forwarding_header(lib, types, base):
    out = []
    emit = out.append

    def forward(name, params):
        declared = ", ".join(f"{cpp_type} {param}" for cpp_type, param in params)
        passed = ", ".join(param for _, param in params)
        emit(f"  HRESULT {name}({declared}) override {{ return inner_->{name}({passed}); }}")

    emit("#pragma once")
    emit(f"// Generated from {base}.idl by gen_typelib.py; do not edit.")
    emit("// Forwarding<I>: an object of interface I that hands every call to the object it")
    emit("// wraps. A decorator derives from it and overrides only the calls it changes.")
    emit("")
    emit("#include <utility>")
    emit("")
    emit('#include "platform/ComPtr.h"')
    emit('#include "platform/RefCounted.h"')
    emit(f'#include "server/typelib/{base}.h"')
    emit("")
    emit("template <class Interface>")
    emit("class Forwarding;")
    for itf in lib.interfaces:
        emit("")
        emit("template <>")
        emit(f"class Forwarding<{itf.name}> : public RefCounted<{itf.name}> {{")
        emit(" public:")
        emit(f"  explicit Forwarding(CComPtr<{itf.name}> inner) : inner_(std::move(inner)) {{}}")
        emit("")
        emit("  HRESULT QueryInterface(REFIID riid, void** ppv) override {")
        answered = f"IDispatch, {itf.name}" if itf.base == "IDispatch" else itf.name
        emit(f"    return this->template answer<{answered}>(riid, ppv);")
        emit("  }")
        if itf.base == "IDispatch":
            for name, params in DISPATCH_FORWARDS:
                forward(name, params)
        for member in itf.members:
            forward(member.cpp_name, [(types.cpp(p.type), p.name) for p in member.params])
        emit("")
        emit(f"  {itf.name}* inner() const {{ return inner_.p; }}")
        emit("")
        emit(" protected:")
        emit(f"  CComPtr<{itf.name}> inner_;")
        emit("};")
    emit("")
    return "\n".join(out)


def write_if_changed(path, text):
    # Unchanged outputs keep their time stamps, so dependents are not rebuilt.
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as output:
        output.write(text)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source, folder, base = argv[1:]
    with open(source, encoding="utf-8") as idl:
        text = idl.read()
    try:
        lib = parse_library(text)
        types = check(lib)
    except IdlError as error:
        sys.stderr.write(f"{source}: {error}\n")
        return 1
    write_if_changed(f"{folder}/{base}.h", write_header(lib, types, base))
    write_if_changed(f"{folder}/{base}Dispatch.h", write_dispatch_header(lib, base))
    write_if_changed(f"{folder}/{base}Tables.cpp", write_tables(lib, types, base))
    write_if_changed(f"{folder}/{base}Forwarding.h", write_forwarding_header(lib, types, base))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
