"""The wheel's platform: OCUVEX_WHEEL_PLATFORM (win32, win_amd64) makes a wheel for that platform
only, for the Ocuvex.dll it carries; unset, the wheel is pure Python and uses the installed
library. Everything else is in pyproject.toml."""

import os

from setuptools import Distribution, setup
from wheel.bdist_wheel import bdist_wheel

PLATFORM = os.environ.get("OCUVEX_WHEEL_PLATFORM")


class PlatformDistribution(Distribution):
    """A distribution bound to one platform by the DLL in its package."""

    def has_ext_modules(self):
        return True


class platform_wheel(bdist_wheel):
    def finalize_options(self):
        if PLATFORM:
            self.plat_name = PLATFORM
        super().finalize_options()

    def get_tag(self):
        # The DLL binds the wheel to one process type, not to an interpreter's ABI: ctypes is all
        # the package uses.
        if PLATFORM:
            return "py3", "none", PLATFORM
        return super().get_tag()


setup(cmdclass={"bdist_wheel": platform_wheel},
      distclass=PlatformDistribution if PLATFORM else Distribution)
