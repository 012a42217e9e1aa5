"""Locales in character sets other than UTF-8, made with localedef into a
folder of the tests' own (LOCPATH), as few machines have them installed."""

import os
import shutil
import subprocess

# And one set of more than one byte a character that is not UTF-8.
TEST_LOCALES = {"iso-8859-1": ("en_US", "ISO-8859-1"), "koi8-r": ("ru_RU", "KOI8-R"),
                "euc-jp": ("ja_JP", "EUC-JP")}
# Named on many machines and installed on few; the tests make sure it is not.
MISSING_UTF8_LOCALE = "de_DE.UTF-8"


# Set by ctest where the C library under test cannot load the locales made
# here: "musl" (which takes every locale name as UTF-8) or "cross" (another
# processor's glibc, whose sysroot has no conversion modules).
C_LIBRARY = os.environ.get("C_LIBRARY_UNDER_TEST", "glibc")


def make_locales(folder):
    """Returns {charset: environment settings} for each locale, or the reason
    none can be made; none, and no reason, where the C library cannot use them."""
    if C_LIBRARY != "glibc":
        print(f"not tested: locales other than UTF-8 in this build, whose C library is {C_LIBRARY}'s")
        return {}, None
    if not shutil.which("localedef"):
        return None, "localedef is not installed"
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    settings = {}
    for charset, (language, charmap) in TEST_LOCALES.items():
        name = f"{language}.{charmap}"
        run = subprocess.run(["localedef", "-i", language, "-f", charmap, os.path.join(folder, name)],
                             capture_output=True, text=True)
        if run.returncode != 0 and not os.path.exists(os.path.join(folder, name, "LC_CTYPE")):
            return None, f"localedef cannot make {name}: {run.stderr.strip()[:200]}"
        settings[charset] = {"LOCPATH": str(folder), "LC_ALL": name}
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
