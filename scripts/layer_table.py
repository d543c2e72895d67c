"""The layer table (cmake/layers.cmake) and include resolution, shared by scripts/check_layers
and scripts/faces."""
import os
import re

LAYER_LINE = re.compile(r"^\s*korvask_layer\(\s*([A-Za-z0-9_]+)((?:\s+[A-Za-z0-9_]+)*)\s*\)")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = (".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx", ".inc", ".ipp")
# Folders that are not libraries but hold code the check reads.
OTHER_FOLDERS = ("app", "tests", "bench")


class Table:
    def __init__(self, order, uses):
        self.order = order  # lowest first
        self.uses = uses    # name -> set of libraries it may use directly

    def closure(self, names):
        """The libraries reachable from `names` through the table, `names` included."""
        seen, todo = set(), list(names)
        while todo:
            cur = todo.pop()
            if cur in seen or cur not in self.uses:
                continue
            seen.add(cur)
            todo.extend(self.uses[cur])
        return seen


def read_table(root):
    order, uses = [], {}
    path = os.path.join(root, "cmake", "layers.cmake")
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = LAYER_LINE.match(line)
            if m:
                name = m.group(1)
                order.append(name)
                uses[name] = set(m.group(2).split())
    return Table(order, uses)


def table_errors(table):
    """Edges of the table that point to a library that is not below."""
    errors, below = [], set()
    for name in table.order:
        for used in sorted(table.uses[name]):
            if used not in below:
                errors.append(f"cmake/layers.cmake: {name} uses {used}, which is not a library below it")
        below.add(name)
    return errors


def top_folders(root, table):
    return set(table.order) | set(OTHER_FOLDERS)


def resolve_include(root, rel_file, line, folders=None):
    """The repository-relative path an include line names, or None for a header from outside.

    Quoted includes are tried beside the including file first, then from the top of the tree;
    angle includes from the top of the tree. A path that climbs out of the tree is outside."""
    m = INCLUDE_LINE.match(line)
    if not m:
        return None
    kind, inc = m.group(1), m.group(2).strip()
    first = inc.split("/")[0]
    if folders is None:
        folders = set(os.listdir(root))
    if kind == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(rel_file), inc))
        if os.path.isfile(os.path.join(root, beside)):
            return beside
        if first in folders:
            return os.path.normpath(inc)
        if ".." in inc.split("/") and beside.split(os.sep)[0] in folders:
            return beside
        return None
    if first in folders and "/" in inc:
        return os.path.normpath(inc)
    return None


def source_files(root_or_lib, endings=SOURCE_ENDINGS, root=None):
    """Every source file under a folder (absolute paths), build trees left out."""
    base = root_or_lib if os.path.isabs(root_or_lib) else os.path.join(
        root or os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")), root_or_lib)
    found = []
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "build"]
        for fn in filenames:
            if fn.endswith(endings):
                found.append(os.path.join(dirpath, fn))
    return sorted(found)
