#!/usr/bin/python3
"""The generator refuses definitions that would make a wrong library, and
numbers members as the IDL compiler does."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import gen_typelib  # noqa: E402

HEAD = '[uuid(AD4B282E-8233-42C1-B7B3-CE37AD152F6D), version(1.0)] library L {\n'
TAIL = '\n};\n'


def dual(body):
    return f'[object, uuid(BDF56E22-9188-446D-834D-CE97A59D45E0), dual] interface IA : IDispatch {{ {body} }};'


def build(text):
    lib = gen_typelib.parse_library(HEAD + text + TAIL)
    gen_typelib.check(lib)
    return lib


class Refusals(unittest.TestCase):
    CASES = [
        ("two members share a dispid",
         dual("[id(1)] HRESULT A(); [id(1)] HRESULT B();"), "dispid 1"),
        ("retval before another parameter",
         dual("[id(1)] HRESULT A([out, retval] long* a, [in] long b);"), "retval must be the last"),
        ("property get without retval",
         dual("[propget, id(1)] HRESULT A([in] long a);"), "needs a retval"),
        ("unknown type",
         dual("[id(1)] HRESULT A([in] float a);"), "unknown type"),
        ("parameter without direction",
         dual("[id(1)] HRESULT A([hidden] long a);"), "no direction"),
        ("dual interface on IUnknown",
         '[object, uuid(BDF56E22-9188-446D-834D-CE97A59D45E0), dual] interface IA : IUnknown { HRESULT A(); };',
         "derive from IDispatch"),
        ("class without default interface",
         dual("[id(1)] HRESULT A();") + ' [uuid(5593C5E3-006F-4658-BE1D-8E9E18159224), helpstring("A Class"), '
         'progid("x.A.1"), threading(apartment), script(101)] coclass A { interface IA; };', "default interface"),
        ("ProgID without version",
         dual("[id(1)] HRESULT A();") + ' [uuid(5593C5E3-006F-4658-BE1D-8E9E18159224), helpstring("A Class"), '
         'progid("x.A"), threading(apartment), script(101)] coclass A { [default] interface IA; };', "'.1'"),
        ("stray text", "garbage;", "unexpected text"),
    ]

    def test_each_fault_is_named(self):
        for what, text, message in self.CASES:
            with self.subTest(what):
                with self.assertRaises(gen_typelib.IdlError) as caught:
                    build(text)
                self.assertIn(message, str(caught.exception))


class Numbering(unittest.TestCase):
    def test_members_without_id_follow_the_last_and_properties_share(self):
        lib = build(dual("[id(5)] HRESULT A(); [propget] HRESULT P([out, retval] long* v); "
                         "[propput] HRESULT P([in] long v); HRESULT B();"))
        self.assertEqual([m.dispid for m in lib.interfaces[0].members], [5, 6, 6, 7])

    def test_help_strings_default_to_the_member_kind_and_name(self):
        lib = build(dual('[id(1)] HRESULT A(); [propget, id(2), helpstring("Given")] HRESULT P([out, retval] long* v);'))
        self.assertEqual([m.help_text for m in lib.interfaces[0].members], ["method A", "Given"])


if __name__ == "__main__":
    unittest.main()
