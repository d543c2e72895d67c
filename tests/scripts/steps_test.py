#!/usr/bin/env python3
"""The build steps of scripts/run and scripts/test (scripts/steps.sh) on a throw-away project of
one source file: a clean build prints its count, a broken file shows the compiler's error and
fails, and a bad KORVASK_JOBS is refused before anything runs."""
import os
import subprocess
import tempfile
import textwrap
import unittest

STEPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "steps.sh")

PROJECT = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.20)\nproject(fixture CXX)\nadd_executable(fixture main.cpp)\n",
    "CMakePresets.json": textwrap.dedent("""\
        {"version": 6,
         "configurePresets": [{"name": "fixture", "generator": "Ninja", "binaryDir": "${sourceDir}/build/fixture"}],
         "buildPresets": [{"name": "fixture", "configurePreset": "fixture"}]}
    """),
    "main.cpp": "int main() { return 0; }\n",
}


def run_steps(root, env_extra=None):
    env = dict(os.environ)
    env.pop("KORVASK_JOBS", None)
    env.update(env_extra or {})
    script = f'set -euo pipefail; source "{STEPS}"; step_name=run; step_jobs; ' \
             'step_configure fixture; step_build fixture; echo ran'
    return subprocess.run(["bash", "-c", script], cwd=root, env=env, capture_output=True, text=True, timeout=300)


class StepsTest(unittest.TestCase):
    def project(self, sources):
        root = tempfile.mkdtemp(prefix="steps-")
        for name, text in sources.items():
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def test_a_clean_build_counts_its_steps_and_goes_on(self):
        r = run_steps(self.project(PROJECT), {"KORVASK_JOBS": "2"})
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("run: configure (fixture)", r.stderr)
        self.assertIn("run: build (fixture, 2 jobs)", r.stderr)
        self.assertRegex(r.stderr, r"run: built 2 of 2\n")
        self.assertEqual(r.stdout.strip(), "ran")

    def test_a_broken_file_shows_the_compilers_error_and_stops(self):
        broken = dict(PROJECT, **{"main.cpp": "int main() { return undeclared_name; }\n"})
        r = run_steps(self.project(broken))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("run: the build of fixture failed; the compiler said:", r.stderr)
        self.assertRegex(r.stderr, r"main\.cpp:1:\d+: error: .*undeclared_name")
        self.assertIn("build/fixture.build.log", r.stderr)
        self.assertNotIn("ran", r.stdout)

    def test_bad_job_counts_are_refused(self):
        for jobs in ["0", "-1", "abc", "2x", "", "99999"]:
            with self.subTest(jobs=jobs):
                root = self.project(PROJECT)
                r = run_steps(root, {"KORVASK_JOBS": jobs})
                if jobs == "":
                    # An empty value counts as unset: every core.
                    self.assertEqual(r.returncode, 0, r.stderr)
                    continue
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(f'KORVASK_JOBS must be a whole number from 1 to 9999, not "{jobs}"', r.stderr)
                self.assertFalse(os.path.exists(os.path.join(root, "build")))


if __name__ == "__main__":
    unittest.main()
