"""Locales in character sets other than UTF-8: named by their set and not
installed, and made with localedef into a folder of the tests' own
(LOCPATH), as few machines have them installed."""

import os
import shutil
import subprocess

# Single-byte locales whose names say their set: the programs take the set
# from the name alone, in every C library, so the tests run them with none
# installed (an empty LOCPATH hides glibc's archive too).
NAMED_LOCALES = {"iso-8859-1": "en_US.ISO-8859-1", "koi8-r": "ru_RU.KOI8-R"}
# Made with localedef, for glibc to read: a set of more than one byte a
# character, and ISO-8859-1 under a name that does not say it, whose set
# only the C library can tell. label: (language, charmap, name)
MADE_LOCALES = {"euc-jp": ("ja_JP", "EUC-JP", "ja_JP.EUC-JP"),
                "iso-8859-1, by the C library": ("en_US", "ISO-8859-1", "xx_LATIN")}
# Named on many machines and installed on few; the tests make sure it is not.
MISSING_UTF8_LOCALE = "de_DE.UTF-8"


# Set by ctest where the C library under test cannot load the locales made
# here: "musl" (which takes every name that says no set as UTF-8) or "cross"
# (another processor's glibc, whose sysroot has no conversion modules).
C_LIBRARY = os.environ.get("C_LIBRARY_UNDER_TEST", "glibc")


def charset_of(label):
    """The character set a label of make_locales stands for."""
    return label.split(",")[0]


def make_locales(folder):
    """Returns {label: environment settings} for each locale, or None and the
    reason none can be made: the named ones, not installed, in every C
    library, and where glibc is under test those made with localedef."""
    shutil.rmtree(folder, ignore_errors=True)
    empty = os.path.join(folder, "none")
    os.makedirs(empty)
    settings = {label: {"LOCPATH": empty, "LC_ALL": name} for label, name in NAMED_LOCALES.items()}
    if C_LIBRARY != "glibc":
        print(f"not tested: locales made with localedef in this build, whose C library is {C_LIBRARY}'s")
        return settings, None
    if not shutil.which("localedef"):
        return None, "localedef is not installed"
    made = os.path.join(folder, "made")
    os.makedirs(made)
    for label, (language, charmap, name) in MADE_LOCALES.items():
        run = subprocess.run(["localedef", "-i", language, "-f", charmap, os.path.join(made, name)],
                             capture_output=True, text=True)
        if run.returncode != 0 and not os.path.exists(os.path.join(made, name, "LC_CTYPE")):
            return None, f"localedef cannot make {name}: {run.stderr.strip()[:200]}"
        settings[label] = {"LOCPATH": made, "LC_ALL": name}
    return settings, None


def no_locale_environment(**variables):
    """The caller's environment with no locale variable, then variables set."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    env.update(variables)
    return env


def missing_utf8_environment():
    """The locale variables as a machine that names a UTF-8 locale it lacks has them."""
    return no_locale_environment(LANG=MISSING_UTF8_LOCALE)


def require_missing(env):
    """True when the C library indeed cannot have the missing locale."""
    run = subprocess.run(["locale", "-a"], capture_output=True, text=True, env=env)
    names = {n.lower().replace("-", "") for n in run.stdout.split()}
    return MISSING_UTF8_LOCALE.lower().replace("-", "") not in names
