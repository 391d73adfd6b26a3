# The product's name, version and contact as the windows and the error report show them; shared
# by the program's build and the fuzz targets' own.
set(ZAV_PRODUCT_NAME "ZAV Ruduroz")
set(ZAV_PRODUCT_VERSION 1.4)
set(ZAV_LEGAL_COPYRIGHT "Copyright (C) 2004-2026 ZAV Software")
set(ZAV_SUPPORT_EMAIL "support@ruduroz.example")
set(ZAV_PRODUCT_DEFINITIONS
    ZAV_PRODUCT_NAME="${ZAV_PRODUCT_NAME}"
    ZAV_PRODUCT_VERSION="${ZAV_PRODUCT_VERSION}"
    ZAV_LEGAL_COPYRIGHT="${ZAV_LEGAL_COPYRIGHT}"
    ZAV_SUPPORT_EMAIL="${ZAV_SUPPORT_EMAIL}")
