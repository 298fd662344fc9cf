# The Debian packages: their runtime libraries come from dpkg-shlibdeps over the installed
# programs; what no library links is named by hand: the CJK font of the Chinese interface, the Qt
# platform plugins that put a window on a desktop, the browser opener for a module's web page,
# and the lab's ip(8).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vemo developers <vemo@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app devsim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vemo developers <vemo@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_APP_PACKAGE_NAME vemo)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
    "fonts-wqy-microhei, qt6-qpa-plugins, qt6-translations-l10n, libqt6sql6-sqlite")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS xdg-utils)
# /etc/default/vemo-watch is the administrator's to edit.
set(CPACK_DEBIAN_APP_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_APP_DESCRIPTION
"find, configure and update embedded network modules
vemo finds the small embedded network modules on every wired and wireless
IPv4 interface of the PC by multicast and lists each with its name, MAC
address, model, software version and addressing. It changes a module's
addressing (DHCP or a fixed address) and its name, opens its web page, and
updates the firmware of one module or of all of them through a UDP firmware
service of its own.

The window speaks Chinese, or English on request. vemo-cli does the same
from the command line, for scripts and for plants of many modules, with
table, CSV or JSON output, and watches a plant: vemo-watch.service (installed
disabled) reports modules that go silent, change or differ from the plant file
to the journal and to Prometheus.")

set(CPACK_DEBIAN_DEVSIM_PACKAGE_NAME vemo-devsim)
set(CPACK_DEBIAN_DEVSIM_PACKAGE_DEPENDS iproute2)
set(CPACK_DEBIAN_DEVSIM_PACKAGE_RECOMMENDS vemo)
set(CPACK_DEBIAN_DEVSIM_PACKAGE_SUGGESTS xvfb)
set(CPACK_DEBIAN_DEVSIM_DESCRIPTION
"simulated network modules and a lab for trying vemo without hardware
vemo-devsim answers vemo's discovery with simulated network modules, applies
the network settings it is sent, and fetches firmware from vemo's firmware
service as a real module would, with failure modes for tests.

vemo-lab makes network namespaces joined by virtual Ethernet links and runs
the simulator and vemo in them, so that they meet over real multicast without
touching the host's own network. Install this package only where such fake
modules are wanted: the simulator answers every scan it sees.")

include(CPack)
