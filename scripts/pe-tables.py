#!/usr/bin/env python3
"""Reads a Windows binary's export and import tables with objdump -p and checks them.

  --exports FILE            the export names must be exactly the lines of FILE (order free, '#' comments)
  --imports-only DLL ...    every imported DLL must be one of these (case-insensitive)
  --imports-required DLL .. each of these must be imported
  --no-import-function F .. none of these functions may be imported from any DLL
  --import-functions DLL FILE  the functions imported from DLL must be exactly the names in FILE (a plain
                            list or a .def file: '#'/';' comments and the LIBRARY/EXPORTS lines are skipped)
  --subsystem gui|console   the binary's subsystem
  --print                   print what was read as JSON (for other checks)
  --nm NM                   read a linux shared object's dynamic exports with NM instead (only --exports applies)
"""
import argparse
import json
import re
import subprocess
import sys


def read_tables(objdump, binary):
    text = subprocess.run([objdump, "-p", binary], check=True, capture_output=True, text=True).stdout
    tables = {"dll_name": None, "ordinal_base": None, "exports": [], "imports": {}, "subsystem": None}
    section = None
    current_dll = None
    for line in text.splitlines():
        m = re.match(r"^Subsystem\s+[0-9a-fA-F]+\s+\((.*)\)", line)
        if m:
            tables["subsystem"] = m.group(1)
        if line.startswith("The Export Tables"):
            section = "exports-head"
            continue
        if line.startswith("The Import Tables"):
            section = "imports"
            continue
        if section and section.startswith("exports"):
            m = re.match(r"^Name\s+\S+\s+(\S+)", line)
            if m and tables["dll_name"] is None:
                tables["dll_name"] = m.group(1)
            m = re.match(r"^Ordinal Base\s+(\d+)", line)
            if m:
                tables["ordinal_base"] = int(m.group(1))
            if line.startswith("Export Address Table --"):
                section = "exports-eat"
                continue
            if line.startswith("[Ordinal/Name Pointer] Table"):
                section = "exports-names"
                continue
            if section == "exports-eat":
                m = re.match(r"^\s+\[\s*(\d+)\] \+base\[\s*(\d+)\]\s+([0-9a-fA-F]+)\s+(Export|Forwarder) RVA(?: -- (\S+))?", line)
                if m:
                    tables.setdefault("address_table", []).append(
                        {"index": int(m.group(1)), "ordinal": int(m.group(2)), "kind": m.group(4).lower(),
                         "forward": m.group(5)})
            if section == "exports-names":
                m = re.match(r"^\s+\[\s*(\d+)\]\s+(\S+)", line)
                if m:
                    # The bracketed number is the unbiased ordinal (an index into the address table).
                    tables["exports"].append({"index": int(m.group(1)), "name": m.group(2)})
                elif line.strip() == "" and tables["exports"]:
                    section = None
        elif section == "imports":
            m = re.match(r"^\s+DLL Name: (\S+)", line)
            if m:
                current_dll = m.group(1)
                tables["imports"].setdefault(current_dll, [])
                continue
            if current_dll:
                # "<vma> <hint> <name>": objdump prints the hint before each imported name.
                m = re.match(r"^\s+([0-9a-fA-F]+)\s+(?:\d+\s+)?(\S+)$", line)
                if m and not line.strip().startswith("vma:"):
                    tables["imports"][current_dll].append(m.group(2))
                elif line.startswith("The ") or line.startswith("Sections:"):
                    section = None
    # Forwarder targets by ordinal, joined onto the names.
    by_index = {e["index"]: e for e in tables.get("address_table", [])}
    for e in tables["exports"]:
        a = by_index.get(e["index"])
        e["ordinal"] = a["ordinal"] if a else None
        e["forward"] = a["forward"] if a and a["kind"] == "forwarder" else None
    return tables


def read_elf_exports(nm, binary):
    text = subprocess.run([nm, "-D", "--defined-only", "--extern-only", binary], check=True, capture_output=True,
                          text=True).stdout
    names = [line.split()[-1] for line in text.splitlines() if len(line.split()) >= 3]
    # The linker's own section-bound symbols are no exports of ours.
    names = [n for n in names if n not in ("_init", "_fini", "_edata", "_end", "__bss_start")]
    return {"dll_name": None, "ordinal_base": None, "exports": [{"name": n} for n in names], "imports": {}}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    ap.add_argument("--binary", required=True)
    ap.add_argument("--exports")
    ap.add_argument("--imports-only", nargs="*")
    ap.add_argument("--imports-required", nargs="*", default=[])
    ap.add_argument("--no-import-function", nargs="*", default=[])
    ap.add_argument("--import-functions", nargs=2, action="append", default=[], metavar=("DLL", "FILE"))
    ap.add_argument("--subsystem", choices=["gui", "console"])
    ap.add_argument("--print", action="store_true")
    ap.add_argument("--nm")
    args = ap.parse_args()

    t = read_elf_exports(args.nm, args.binary) if args.nm else read_tables(args.objdump, args.binary)
    if args.print:
        json.dump(t, sys.stdout, indent=1)
        print()
    failures = []
    if args.exports:
        with open(args.exports) as f:
            want = {l.strip() for l in f if l.strip() and not l.startswith("#")}
        have = {e["name"] for e in t["exports"]}
        for n in sorted(want - have):
            failures.append(f"missing export {n}")
        for n in sorted(have - want):
            failures.append(f"unexpected export {n}")
    dlls = {d.lower(): d for d in t["imports"]}
    if args.imports_only is not None:
        allowed = {d.lower() for d in args.imports_only}
        for d in sorted(dlls):
            if d not in allowed:
                failures.append(f"unexpected import of {dlls[d]}")
    for d in args.imports_required:
        if d.lower() not in dlls:
            failures.append(f"{d} is not imported")
    for fn in args.no_import_function:
        for d, names in t["imports"].items():
            if fn in names:
                failures.append(f"{fn} imported from {d}")
    for dll, path in args.import_functions:
        with open(path) as f:
            want = set()
            for l in f:
                l = l.strip()
                if not l or l[0] in "#;" or l == "EXPORTS" or l.startswith("LIBRARY"):
                    continue
                want.add(l.split()[0])
        have = set(t["imports"].get(dlls.get(dll.lower(), dll), []))
        for n in sorted(want - have):
            failures.append(f"{n} is not imported from {dll}")
        for n in sorted(have - want):
            failures.append(f"unexpected import {n} from {dll}")
    if args.subsystem:
        want = {"gui": "Windows GUI", "console": "Windows CUI"}[args.subsystem]
        if t["subsystem"] != want:
            failures.append(f"subsystem is {t['subsystem']}, not {want}")
    return report(args.binary, failures, f"{len(t['exports'])} exports, imports {sorted(t['imports'])}")


def report(binary, failures, summary):
    """Prints each failure, or the summary when there is none; gives the exit code."""
    for f in failures:
        print(f"{binary}: {f}")
    if not failures:
        print(f"{binary}: {summary}: as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
