#!/usr/bin/env python3
"""Checks reports of runs against run/report.schema.json with the jsonschema
library, the date-time format included.
   check-report.py SCHEMA REPORT-OR-FOLDER...   (a folder: every *.json in it)
Exits 1 naming each report that does not match, 2 when there is none to check."""
import json
import pathlib
import sys

import jsonschema


def main():
    schema = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
    reports = []
    for argument in sys.argv[2:]:
        path = pathlib.Path(argument)
        reports += sorted(path.glob("*.json")) if path.is_dir() else [path]
    if not reports:
        print("check-report: no report to check")
        return 2
    failed = 0
    for report in reports:
        errors = sorted(validator.iter_errors(json.loads(report.read_bytes())), key=lambda e: list(e.path))
        for error in errors:
            print(f"{report}: {'/'.join(str(p) for p in error.path)}: {error.message}")
        failed += bool(errors)
    print(f"check-report: {len(reports) - failed} of {len(reports)} reports match the schema")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
