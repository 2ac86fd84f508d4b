#!/usr/bin/env python3
"""Every catalogue under translations/ is complete for the sources as they stand: lupdate, run on
a copy of each with the build's own project, finds no text without a translation and none that
the sources no longer have; every translation keeps its source's placeholders, its accelerator,
its leading space and its closing colon, and has the plural forms of its language.

Usage: translations_complete.py CMAKE GENERATOR PROJECT_IN LUPDATE TS_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

# Qt's plural forms per language; the others have two.
PLURAL_FORMS = {"pl": 3, "ru": 3, "zh_CN": 1, "ja": 1, "ko": 1}
# "%1", "%n", and the lists of formats the table of options puts in ("{formats taking quality}").
PLACEHOLDER = re.compile(r"%(?:\d|n)|\{formats [a-z ]+\}")


def accelerators(text):
    """The accelerator marks of a text ("&&" is a literal ampersand)."""
    return len(re.findall(r"&(?!&)(?=\S)", text.replace("&&", "")))


def faults_in(path, language):
    faults = []
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            where = f"{os.path.basename(path)}: {name}: {source!r}"
            kind = translation.get("type")
            if kind is not None:
                faults.append(f"{where}: {kind}")
                continue
            if message.get("numerus") == "yes":
                forms = [form.text or "" for form in translation.iter("numerusform")]
                expected = PLURAL_FORMS.get(language, 2)
                if len(forms) != expected:
                    faults.append(f"{where}: {len(forms)} plural forms, not {expected}")
            else:
                forms = [translation.text or ""]
            for form in forms:
                if not form.strip():
                    faults.append(f"{where}: empty")
                elif sorted(PLACEHOLDER.findall(form)) != sorted(PLACEHOLDER.findall(source)):
                    faults.append(f"{where}: placeholders differ in {form!r}")
                elif accelerators(form) != accelerators(source):
                    faults.append(f"{where}: accelerator lost or added in {form!r}")
                elif source.startswith(" ") != form.startswith(" "):
                    faults.append(f"{where}: leading space differs in {form!r}")
                elif source.endswith(":") and not form.endswith((":", "：")):
                    faults.append(f"{where}: a label's colon is lost in {form!r}")
    return faults


def main():
    cmake, generator, project_in, lupdate, ts_dir, work = sys.argv[1:7]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    project = os.path.join(work, "project.json")
    subprocess.run([cmake, f"-DIN_FILE={project_in}", f"-DOUT_FILE={project}", "-P", generator],
                   check=True)
    catalogues = sorted(f for f in os.listdir(ts_dir) if f.endswith(".ts"))
    if not catalogues:
        print(f"no catalogue in {ts_dir}")
        return 1
    faults = []
    for name in catalogues:
        copy = os.path.join(work, name)
        shutil.copy(os.path.join(ts_dir, name), copy)
        subprocess.run([lupdate, "-silent", "-project", project, "-locations", "none", "-ts", copy],
                       check=True)
        language = name[len("pixtrel_"):-len(".ts")]
        faults += faults_in(copy, language)
    for fault in faults:
        print(fault)
    print(f"{len(catalogues)} catalogues, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
