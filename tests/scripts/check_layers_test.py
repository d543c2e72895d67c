#!/usr/bin/env python3
"""scripts/check_layers on throw-away trees: a clean tree passes, and each planted upward edge
(include in every form, from every kind of folder, and link) fails with a line naming it."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers")

TABLE = textwrap.dedent("""\
    korvask_layer(engine)
    korvask_layer(vehicle  engine)
    korvask_layer(ui       engine)
    korvask_layer(server   engine)
""")

CLEAN = {
    "cmake/layers.cmake": TABLE,
    "engine/CMakeLists.txt": "korvask_library(engine)\n",
    "engine/object.h": "#pragma once\n#include <vector>\n",
    "vehicle/CMakeLists.txt": "korvask_library(vehicle)\n",
    "vehicle/car.h": '#pragma once\n#include "engine/object.h"\n#include <engine/object.h>\n',
    "vehicle/car.cpp": '#include "car.h"\n#include "../engine/object.h"\n',
    "ui/CMakeLists.txt": "korvask_library(ui)\n",
    "ui/page.h": '#pragma once\n#include "engine/object.h"\n',
    "server/CMakeLists.txt": "korvask_library(server)\n",
    "server/server.h": '#pragma once\n#include "engine/object.h"\n',
    "app/main.cpp": '#include "ui/page.h"\n#include "vehicle/car.h"\n#include "server/server.h"\n',
    "app/start.h": '#pragma once\n#include "ui/page.h"\n',
    "tests/CMakeLists.txt": "korvask_test(vehicle DEPS korvask::vehicle korvask::server)\n",
    "tests/support/test_support.h": '#pragma once\n#include "engine/object.h"\n',
    "tests/vehicle/car_test.cpp": '#include "vehicle/car.h"\n#include "server/server.h"\n#include "test_support.h"\n'
                                 '#include "../support/test_support.h"\n#include <gtest/gtest.h>\n',
    "tests/integration/all_test.cpp": '#include "ui/page.h"\n#include "vehicle/car.h"\n#include "app/start.h"\n',
    "bench/CMakeLists.txt": "korvask_bench(vehicle DEPS korvask::vehicle)\n",
    "bench/support/bench_support.h": "#pragma once\n",
    "bench/vehicle/car_bench.cpp": '#include "vehicle/car.h"\n#include "engine/object.h"\n#include "bench_support.h"\n',
}


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run_check(CLEAN)
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def assert_caught(self, rel, text, expect):
        files = dict(CLEAN)
        files[rel] = files.get(rel, "") + text
        code, out = run_check(files)
        self.assertEqual(code, 1, f"{rel}: {text!r} passed:\n{out}")
        self.assertIn(expect, out, out)
        self.assertEqual(len(out.strip().splitlines()), 1, out)

    def test_upward_includes_in_every_folder_and_form(self):
        cases = [
            # (file, planted line, what the fault line must name)
            ("vehicle/car.cpp", '#include "ui/page.h"\n', "vehicle/car.cpp:3: includes ui/page.h"),
            ("vehicle/car.h", "#include <ui/page.h>\n", "vehicle/car.h:4: includes ui/page.h"),
            ("vehicle/car.cpp", '#include "../ui/page.h"\n', "vehicle/car.cpp:3: includes ui/page.h"),
            ("vehicle/detail/x.h", '#include "../../ui/missing.h"\n', "vehicle/detail/x.h:1: includes ui/missing.h"),
            ("engine/object.h", '#include "server/server.h"\n', "engine/object.h:3: includes server/server.h"),
            ("app/main.cpp", '#include "tests/support/test_support.h"\n', "app/main.cpp:4: includes tests/support"),
            ("app/main.cpp", '#include "../bench/support/bench_support.h"\n', "app/main.cpp:4: includes bench/support"),
            ("ui/page.h", "#include <app/main.h>\n", "nothing includes app/"),
            ("tests/vehicle/car_test.cpp", '#include "../../app/start.h"\n', "car_test.cpp:6: includes app/start.h"),
            ("tests/vehicle/car_test.cpp", '#include "ui/page.h"\n', "tests/vehicle/car_test.cpp:6: includes ui/page.h"),
            ("tests/vehicle/car_test.cpp", "#include <ui/page.h>\n", "includes ui/page.h"),
            ("tests/vehicle/car_test.cpp", '#include "../../ui/page.h"\n', "includes ui/page.h"),
            ("tests/support/test_support.h", '#include "vehicle/car.h"\n', "tests/support may not use vehicle/"),
            ("bench/vehicle/car_bench.cpp", '#include "ui/page.h"\n', "bench/vehicle may not use ui/"),
            ("bench/vehicle/car_bench.cpp", "#include <ui/page.h>\n", "bench/vehicle may not use ui/"),
            ("bench/vehicle/car_bench.cpp", '#include "../../ui/page.h"\n', "bench/vehicle may not use ui/"),
            ("bench/vehicle/car_bench.cpp", '#include "tests/support/test_support.h"\n', "includes tests/support"),
        ]
        for rel, line, expect in cases:
            with self.subTest(rel=rel, line=line):
                self.assert_caught(rel, line, expect)

    def test_upward_links(self):
        cases = [
            ("vehicle/CMakeLists.txt", "target_link_libraries(korvask_vehicle PUBLIC korvask::ui)\n",
             "vehicle/CMakeLists.txt:2: links ui"),
            ("engine/CMakeLists.txt", "target_link_libraries(korvask_engine PRIVATE korvask_vehicle)\n",
             "engine/CMakeLists.txt:2: links vehicle"),
            ("tests/CMakeLists.txt", "korvask_test(ui DEPS korvask::ui korvask::vehicle)\n",
             "test_ui links vehicle"),
            ("tests/CMakeLists.txt", "target_link_libraries(test_vehicle PRIVATE korvask::ui)\n",
             "test_vehicle links ui"),
        ]
        for rel, line, expect in cases:
            with self.subTest(rel=rel, line=line):
                self.assert_caught(rel, line, expect)

    def test_table_that_points_upward(self):
        files = dict(CLEAN)
        files["cmake/layers.cmake"] = TABLE.replace("korvask_layer(vehicle  engine)", "korvask_layer(vehicle  engine ui)")
        code, out = run_check(files)
        self.assertEqual(code, 1, out)
        self.assertIn("vehicle uses ui, which is not a library below it", out)

    def test_comments_and_strings_are_not_includes_of_layers(self):
        files = dict(CLEAN)
        files["vehicle/car.cpp"] += '// see "ui/page.h"\nconst char* s = "#include <ui/page.h>";\n'
        code, out = run_check(files)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
