#!/usr/bin/env python3
"""Runs the README's examples on the example folder and compares what the
command line writes with the README's copy of it.
   check-readme-examples.py CLI MAKE-EXAMPLE README SCHEMA MANUAL
A block of the README is checked when the line before it (blank lines aside)
is "<!-- example: NAME -->"; NAME is a scenario below, and the block must be a
run of consecutive lines of the scenario's output, where a line "..." stands
for any number of lines. A block line that starts with "$ " is the scenario's
command as the README shows it and must be that command. The README's folders
/tmp/v6 and /tmp/v7 are folders of a temporary folder here, and the times of a
report, which no two runs share, are left out of the comparison.
The README's table of the report lists every value of "outcome", ".result" and
".whyNotImported" that the report's JSON Schema (SCHEMA) allows, and no other;
the warning of the manual page (MANUAL, the command line's page as committed)
is a line of the scenario "ring games cut, count lines".
Exits 1 naming each block that differs, each list that is not the schema's, a
warning the run does not write, or a scenario no block shows."""
import json
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

CLI_NAME = "velmora7-import-cli"


def cut_ring_games(v6):
    """The example's RingGames.xml cut after its 15th line, inside its second record."""
    path = v6 / "RingGames.xml"
    path.write_bytes(b"".join(path.read_bytes().splitlines(keepends=True)[:15]))


# name: (steps before the command, file changes, the command, where its output
#        is read: "stdout", "stderr" or a file the command writes, exit status)
SCENARIOS = {
    "try, standard error": ([], None, "-s /tmp/v6 -d /tmp/v7 --yes", "stderr", 0),
    "try, standard output": ([], None, "-s /tmp/v6 -d /tmp/v7 --yes", "stdout", 0),
    "dry run": (["-s /tmp/v6 -d /tmp/v7 -o system,notes --yes"], None,
                "-s /tmp/v6 -d /tmp/v7 -o system,notes,blacklist --dry-run </dev/null", "stdout", 1),
    "ring games cut, count lines": ([], cut_ring_games,
                                    "-s /tmp/v6 -d /tmp/v7 -o system,notes,ring --yes --report /tmp/report.json",
                                    "stderr", 5),
    "ring games cut, report": ([], cut_ring_games,
                               "-s /tmp/v6 -d /tmp/v7 -o system,notes,ring --yes --report /tmp/report.json",
                               "/tmp/report.json", 5),
}

TIMES = re.compile(r'("(?:started|ended|durationSeconds)": )[^,\n]*')


def readme_blocks(text):
    """(name, lines) of each block marked as an example: indented by four spaces
    (blank lines inside it included) or fenced with ```."""
    lines = text.splitlines()
    blocks = []
    for i, line in enumerate(lines):
        marker = re.fullmatch(r"<!-- example: (.+) -->", line.strip())
        if not marker:
            continue
        j = i + 1
        while j < len(lines) and not lines[j].strip():
            j += 1
        body = []
        if j < len(lines) and lines[j].startswith("```"):
            j += 1
            while j < len(lines) and not lines[j].startswith("```"):
                body.append(lines[j])
                j += 1
        else:
            while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
                body.append(lines[j][4:])
                j += 1
            while body and not body[-1].strip():
                body.pop()
        blocks.append((marker.group(1), body))
    return blocks


def run_scenario(cli, make_example, scenario, root):
    steps, change, command, output, status = scenario
    v6, v7 = root / "v6", root / "v7"
    subprocess.run(["bash", make_example, str(v6)], check=True, capture_output=True)
    if change:
        change(v6)

    def local(text):
        return text.replace("/tmp/", f"{root}/")

    def run(arguments):
        # Standard input is never a terminal here, as "</dev/null" makes it.
        words = [word for word in shlex.split(local(arguments)) if word != "</dev/null"]
        return subprocess.run([cli] + words, stdin=subprocess.DEVNULL, capture_output=True, text=True)

    for step in steps:
        if run(step).returncode != 0:
            raise RuntimeError(f"step failed: {step}")
    done = run(command)
    if done.returncode != status:
        raise RuntimeError(f"{command}: exit status {done.returncode}, not {status}\n{done.stderr}")
    if output in ("stdout", "stderr"):
        text = getattr(done, output)
    else:
        text = pathlib.Path(local(output)).read_text(encoding="utf-8")
    text = text.replace(str(root) + "/", "/tmp/")
    return TIMES.sub(r"\1TIME", text)


def block_pattern(lines):
    parts = []
    for line in lines:
        parts.append(r"(?:.*\n)*?" if line.strip() == "..." else re.escape(TIMES.sub(r"\1TIME", line)) + r"\n")
    return re.compile(r"(?m)^" + "".join(parts))


def listed_values(readme, field):
    """The values the README's table of the report gives for a field: the
    quoted texts of its row, what is in parentheses left out."""
    row = re.search(rf"^\| `{re.escape(field)}` \|(.*)\|$", readme, re.M)
    return set(re.findall(r'"([^"]*)"', re.sub(r"\([^)]*\)", "", row.group(1)))) if row else set()


def schema_values(schema, field):
    """The texts the report's JSON Schema allows for a field."""
    if field == "outcome":
        allowed = schema["properties"]["outcome"]["enum"]
    else:
        allowed = schema["$defs"]["import"]["properties"][field.lstrip(".")]["enum"]
    return {value for value in allowed if value is not None}


def manual_warning(manual):
    """The manual page's example of a warning, on one line."""
    found = re.search(r"^\.PP\n(Warning: .*?)\n\.RE$", manual, re.M | re.S)
    return " ".join(found.group(1).split("\n")).replace("\\-", "-") if found else ""


def main():
    cli, make_example, readme, schema, manual = sys.argv[1:6]
    failed = matched = 0
    readme_text = pathlib.Path(readme).read_text(encoding="utf-8")
    schema_json = json.loads(pathlib.Path(schema).read_text(encoding="utf-8"))
    for field in ("outcome", ".result", ".whyNotImported"):
        listed, allowed = listed_values(readme_text, field), schema_values(schema_json, field)
        if listed != allowed:
            print(f"README: the values of `{field}` are not the schema's: the README leaves out "
                  f"{sorted(allowed - listed)} and has besides {sorted(listed - allowed)}")
            failed += 1
    warning = manual_warning(pathlib.Path(manual).read_text(encoding="utf-8"))
    with tempfile.TemporaryDirectory() as root:
        output = run_scenario(cli, make_example, SCENARIOS["ring games cut, count lines"], pathlib.Path(root))
    if not warning or warning not in output.splitlines():
        print(f"{manual}: the warning\n  {warning}\nis not what the run writes:\n{output}")
        failed += 1
    shown = set()
    for name, lines in readme_blocks(readme_text):
        if name not in SCENARIOS:
            print(f"README: no scenario named '{name}'")
            failed += 1
            continue
        shown.add(name)
        scenario = SCENARIOS[name]
        if lines and lines[0].startswith("$ "):
            expected = f"$ {CLI_NAME} {scenario[2]}"
            if lines[0] != expected:
                print(f"README '{name}': the command reads\n  {lines[0]}\nnot\n  {expected}")
                failed += 1
            lines = lines[1:]
        with tempfile.TemporaryDirectory() as root:
            output = run_scenario(cli, make_example, scenario, pathlib.Path(root))
        if not block_pattern(lines).search(output if output.endswith("\n") else output + "\n"):
            print(f"README '{name}': the block is not what the run writes. The README has:\n"
                  + "\n".join(lines) + "\nThe run wrote:\n" + output)
            failed += 1
        else:
            matched += 1
    for name in SCENARIOS.keys() - shown:
        print(f"README: no block shows the scenario '{name}'")
        failed += 1
    print(f"check-readme-examples: {matched} README examples as the runs write them, {failed} not")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
