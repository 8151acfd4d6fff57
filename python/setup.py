"""The wheel's platform: OCUVEX_WHEEL_PLATFORM (win32, win_amd64) makes a wheel for that platform
only, for the Ocuvex.dll it carries; unset, the wheel is pure Python and uses the installed
library. Everything else is in pyproject.toml."""

import os

from setuptools import setup
from wheel.bdist_wheel import bdist_wheel

PLATFORM = os.environ.get("OCUVEX_WHEEL_PLATFORM")


class platform_wheel(bdist_wheel):
    def finalize_options(self):
        super().finalize_options()
        if PLATFORM:
            # The DLL binds the wheel to one process type, not to an interpreter's ABI: ctypes
            # is all the package uses.
            self.root_is_pure = False
            self.plat_name = PLATFORM
            self.plat_name_supplied = True

    def get_tag(self):
        if PLATFORM:
            return "py3", "none", PLATFORM
        return super().get_tag()


setup(cmdclass={"bdist_wheel": platform_wheel})
