// Indonesian texts: the default language.
export const id = {
  "app": "Tarsel Installer",
  "steps": {
    "login": "Masuk",
    "hotel": "Pilih hotel",
    "survey": "Survey TV",
    "connect": "Hubungkan TV",
    "release": "Pilih versi aplikasi",
    "rooms": "Pilih kamar",
    "install": "Pasang",
    "apps": "Aplikasi yang akan dipasang",
    "report": "Laporan"
  },
  "common": {
    "next": "Lanjut",
    "back": "Kembali",
    "cancel": "Batal",
    "retry": "Coba lagi",
    "logout": "Keluar",
    "loading": "Memuat…",
    "remove": "Hapus",
    "close": "Tutup",
    "language": "Bahasa"
  },
  "login": {
    "failed": "Email atau kata sandi salah.",
    "offline": "Tidak bisa terhubung ke server. Periksa internet, lalu coba lagi.",
    "unexpected": "Server menjawab dalam bentuk yang tidak terduga. Coba lagi sebentar lagi; bila terus terjadi, kabari tim Tarsel.",
    "remember": "Login tetap tersimpan di perangkat ini selama 30 hari sejak terakhir dipakai.",
    "title": "Masuk teknisi",
    "email": "Email",
    "password": "Kata sandi",
    "server": "Server",
    "submit": "Masuk"
  },
  "session": {
    "restoring": "Memulihkan login…",
    "expired": "Sesi berakhir, silakan masuk lagi.",
    "readFailed": "Login yang tersimpan tidak bisa dibaca. Silakan masuk lagi.",
    "offlineTitle": "Tidak bisa terhubung ke server",
    "offlineBody": "Login Anda tetap tersimpan. Periksa internet, lalu coba lagi.",
    "unexpectedTitle": "Jawaban server tidak terduga",
    "unexpectedBody": "Server menjawab dalam bentuk yang tidak terduga. Coba lagi sebentar lagi, atau keluar.",
    "clearFailed": "Login yang tersimpan tidak dapat dihapus dari komputer ini. Buka kunci keyring, lalu masuk dan keluar lagi.",
    "notPersistent": "Login tidak bisa disimpan aman di perangkat ini, jadi Anda perlu masuk lagi setiap membuka aplikasi. Laporkan merek dan versi Android perangkat ini ke tim Tarsel.",
    "dismiss": "Mengerti"
  },
  "scanHelp": {
    "title": "Belum ada TV yang ditemukan",
    "scannedDevice": "Dipindai: {range} dari perangkat ini ({ip})",
    "scannedRanges": "Dipindai: {ranges}",
    "noLan": "Perangkat ini belum tersambung ke Wi‑Fi atau LAN, jadi tidak ada yang bisa dipindai.",
    "sameWifi": "Pastikan perangkat ini memakai Wi‑Fi yang sama dengan TV.",
    "debugging": "Pastikan Opsi developer dan debugging jaringan aktif di TV.",
    "otherRange": "TV ada di jaringan lain? Ketik rentang IP-nya, atau hubungkan lewat IP."
  },
  "hotel": {
    "hospital": "Rumah sakit",
    "hotel": "Hotel",
    "search": "Cari hotel atau rumah sakit",
    "empty": "Tidak ada properti untuk akun ini.",
    "locked": "TV pemasangan ini sudah terdaftar di properti ini, jadi properti tidak bisa diganti. Untuk properti lain, pilih \"Pasang TV lain\" di laporan."
  },
  "connect": {
    "scanning": "Mencari TV (port 5555)…",
    "adbDownloading": "Mengunduh Android platform-tools dari Google…",
    "adbHelp": "Diperlukan sekali. Diunduh dari situs resmi Google dan diverifikasi.",
    "connectFailed": "Tidak bisa terhubung. Pastikan ADB jaringan aktif di TV. Android TV 11–14: pakai Pasangkan dengan kode. Android 9/10 tidak punya Debugging nirkabel: di HP pakai Hubungkan lewat USB.",
    "usb": "TV lewat USB",
    "refresh": "Muat ulang",
    "byIp": "Hubungkan lewat IP",
    "ip": "IP TV",
    "connect": "Hubungkan",
    "scan": "Pindai jaringan untuk TV",
    "scanEmpty": "Tidak ada TV dengan ADB terbuka di jaringan ini.",
    "pair": "Pasangkan dengan kode",
    "selected": "TV terpilih",
    "none": "Belum ada TV.",
    "unauthorized": "Izinkan debugging di layar TV",
    "offline": "Offline",
    "runExists": "Pemasangan ini sudah berjalan, jadi TV lain tidak bisa ikut. Untuk TV lain, lanjut ke laporan lalu pilih \"Pasang TV lain\"."
  },
  "release": {
    "loadFailed": "Versi aplikasi tidak dapat dimuat. Periksa internet, lalu coba lagi.",
    "verified": "APK terverifikasi (SHA-256)",
    "mismatch": "APK tidak cocok dengan checksum. Jangan dipasang.",
    "version": "Versi",
    "size": "Ukuran",
    "downloading": "Mengunduh APK…",
    "download": "Unduh dan verifikasi"
  },
  "rooms": {
    "notCovered": "di luar kontrak",
    "hasDevice": "sudah ada TV",
    "choose": "Pilih kamar",
    "tv": "TV"
  },
  "install": {
    "batchFailed": "Pemasangan tidak dapat berjalan di TV ({error}). Semua TV ditandai gagal dan dilaporkan begitu. Untuk memasang ulang, lanjut ke laporan lalu pilih \"Pasang TV lain\": kamar yang sudah mendapat TV di pemasangan ini ditandai \"sudah ada TV\" di sana.",
    "reportNotSent": "Laporan tidak terkirim ke server.",
    "concurrency": "TV sekaligus",
    "seconds": "dtk",
    "timeout": "{step}: TV tidak menjawab {cmd} dalam {secs} detik. Periksa TV (layar menyala, Wi‑Fi), lalu coba lagi.",
    "start": "Mulai pasang",
    "running": "Memasang…",
    "pairingCode": "Kode pairing"
  },
  "diag": {
    "copy": "Salin log diagnostik",
    "copied": "Log diagnostik disalin. Tempel di chat ke tim Morvane.",
    "copyFailed": "Tidak bisa menyalin otomatis. Pilih teks di bawah lalu salin.",
    "more": "Lainnya"
  },
  "crash": {
    "title": "Tampilan ini berhenti bekerja",
    "body": "Salin log diagnostik untuk tim Tarsel, lalu kembali ke daftar perangkat atau keluar."
  },
  "stepNames": {
    "props": "Info perangkat",
    "precheck": "Pemeriksaan awal",
    "install": "Pasang APK",
    "device_owner": "Device Owner",
    "grant": "Izin nama Cast",
    "launch": "Jalankan & jadikan HOME",
    "verify": "Verifikasi",
    "register": "Daftarkan ke server"
  },
  "report": {
    "exported": "Tersimpan di {path}",
    "exportFailed": "File CSV tidak dapat disimpan ({error}). Periksa folder Downloads, lalu coba lagi.",
    "ok": "berhasil",
    "failed": "perlu tindakan",
    "appsNone": "–",
    "appsFailed": "Gagal diantrekan",
    "export": "Ekspor CSV",
    "again": "Pasang TV lain",
    "room": "Kamar",
    "status": "Status",
    "hint": "Petunjuk",
    "apps": "Aplikasi",
    "interrupted": "Pemasangan terakhir terputus sebelum selesai. TV yang belum selesai: {tvs}. Laporan TV yang terdaftar dikirim ke server."
  },
  "apps": {
    "installNowHelp": "Aplikasi langsung dipasang begitu TV online. Jika tidak dipilih, aplikasi dipasang pada jam pembaruan malam hari.",
    "queue": "Antrekan untuk {n} TV",
    "queued": "Aplikasi diantrekan untuk {n} TV. Status pemasangan terlihat di CMS (detail TV).",
    "queueFailed": "Aplikasi gagal diantrekan.",
    "notAvailable": "Ada aplikasi yang tidak lagi tersedia untuk hotel ini. Muat ulang daftar.",
    "intro": "Pilih aplikasi properti ini yang akan diantrekan untuk TV yang berhasil dipasang.",
    "selectAll": "Pilih semua",
    "targeted": "sudah dirilis untuk hotel ini",
    "installNow": "Pasang sekarang (hari pemasangan)",
    "empty": "Tidak ada aplikasi lain untuk properti ini.",
    "noDevices": "Tidak ada TV yang berhasil dipasang di sesi ini, jadi tidak ada yang diantrekan.",
    "loadFailed": "Daftar aplikasi gagal dimuat. Periksa koneksi, lalu buka langkah ini lagi.",
    "failedHelp": "Tekan tombol antre untuk mencoba lagi, atau lanjutkan; aplikasi bisa dirilis dari CMS nanti."
  },
  "hints": {
    "accounts_present": "Ada akun Google di TV. Reset pabrik TV dulu, siapkan sebagai TV dasar tanpa login Google, lalu hubungkan dan pasang lagi.",
    "users_present": "Ada pengguna tambahan di TV. Hapus pengguna lain atau reset pabrik, lalu pasang lagi.",
    "other_owner": "Aplikasi lain sudah menjadi Device Owner. Reset pabrik TV, lalu pasang lagi.",
    "already_provisioned": "TV sudah pernah disiapkan. Reset pabrik bila ingin Device Owner.",
    "unauthorized": "Izinkan debugging di layar TV (centang \"Selalu izinkan\"), lalu coba lagi.",
    "offline": "TV terputus. Periksa kabel atau Wi‑Fi, lalu hubungkan ulang.",
    "insufficient_storage": "Penyimpanan TV penuh. Hapus aplikasi yang tidak dipakai, lalu coba lagi.",
    "version_downgrade": "TV punya versi lebih baru. Hapus aplikasi di TV, lalu pasang lagi.",
    "install_failed": "Pemasangan APK gagal. Coba lagi; bila berulang, hapus aplikasi lama di TV.",
    "grant_failed": "Izin nama Cast gagal. Aplikasi tetap jalan; panduan Cast memakai nama TV saat ini.",
    "launch_failed": "Aplikasi tidak bisa dibuka. Nyalakan ulang TV lalu coba lagi.",
    "home_not_set": "Aplikasi belum menjadi layar utama. Pilih Tarsel IPTV sebagai HOME di TV.",
    "register_failed": "TV terpasang tapi belum terdaftar di server. Periksa internet, lalu coba lagi.",
    "room_not_contracted": "Kamar ini belum tercakup kontrak. TV tetap terpasang dan menampilkan kode pairing.",
    "timeout": "TV tidak menjawab tepat waktu. Periksa TV (layar menyala, Wi‑Fi), lalu coba lagi.",
    "interrupted": "Pemasangan terputus sebelum langkah ini selesai. Periksa TV, lalu pasang ulang.",
    "unknown": "Langkah gagal. Coba lagi; bila berulang, hubungi tim Morvane."
  },
  "survey": {
    "exported": "Tersimpan di {path}",
    "exportFailed": "File CSV tidak dapat disimpan ({error}). Periksa folder Downloads, lalu coba lagi.",
    "status": {
      "ready": "Siap dipasang",
      "needs_debug_auth": "Perlu izin debugging",
      "needs_pairing_code": "Perlu kode pairing",
      "dev_mode_off": "Developer mode mati",
      "has_google_account": "Ada akun Google: perlu reset pabrik",
      "installed": "Sudah terpasang Tarsel",
      "unsupported": "Tidak didukung"
    },
    "fix": {
      "ready": "Pilih untuk dipasang.",
      "needs_debug_auth": "Izinkan debugging di layar TV (centang \"Selalu izinkan\"), lalu survey ulang.",
      "needs_pairing_code": "Buka Opsi developer > Debugging nirkabel > Sambungkan perangkat dengan kode pairing, lalu pilih Pasangkan dengan kode di langkah berikut.",
      "dev_mode_off": "Aktifkan Opsi developer (ketuk Build 7×) dan Debugging jaringan/USB, lalu survey ulang.",
      "has_google_account": "Boleh dipilih. Sebelum Device Owner, TV harus direset pabrik dulu dan disiapkan sebagai TV dasar tanpa login Google. Installer memandu langkahnya.",
      "installed": "Tidak perlu tindakan. Pasang ulang hanya bila perlu versi baru.",
      "unsupported": "Bukan Android TV (mis. Samsung Tizen, LG webOS). Tidak bisa dipasang Tarsel."
    },
    "noteStatus": {
      "other_device_owner": "Ada Device Owner lain"
    },
    "noteFix": {
      "other_device_owner": "Aplikasi lain sudah menjadi Device Owner. Reset pabrik TV, lalu survey ulang."
    },
    "rangesHelp": "Kosongkan untuk memindai jaringan ini (/24). Contoh: 192.168.10.0/24, 10.0.0.10-10.0.0.80",
    "scanning": "Memindai jaringan (mDNS, SSDP, port 5555)…",
    "saved": "Survey tersimpan di CMS.",
    "saveFailed": "Gagal menyimpan survey. Periksa internet, lalu coba lagi.",
    "scanFailed": "Survey gagal. Periksa rentang IP, lalu coba lagi.",
    "refreshing": "Survey ulang: daftar di bawah masih dari survey terakhir sampai yang baru selesai.",
    "open": "Survey TV",
    "intro": "Pindai jaringan hotel untuk melihat TV mana yang siap dipasang dan apa yang perlu diperbaiki.",
    "ranges": "Rentang IP (opsional)",
    "scan": "Mulai survey",
    "emptyTitle": "Tidak ada TV ditemukan",
    "emptyBody": "Nyalakan TV dan pastikan TV tersambung ke jaringan yang dipindai.",
    "total": "Total",
    "ip": "IP",
    "device": "Perangkat",
    "os": "OS",
    "app": "Aplikasi",
    "fixCol": "Cara memperbaiki",
    "pick": "Pilih",
    "pickNone": "Belum ada TV yang siap dipasang.",
    "exportCsv": "Unduh CSV",
    "saveCms": "Simpan ke CMS",
    "saving": "Menyimpan…",
    "deviceOwner": "Device Owner",
    "selectAll": "Pilih semua yang siap"
  },
  "ws": {
    "codes": {
      "not_installed": "Tarsel IPTV belum terpasang di TV ini.",
      "version_downgrade": "TV menolak menurunkan versi (versi rilis tidak bisa diturunkan). Hapus aplikasi dari TV dulu, lalu pasang lagi.",
      "insufficient_storage": "Penyimpanan TV penuh. Hapus aplikasi yang tidak dipakai, lalu coba lagi.",
      "install_failed": "Pemasangan APK gagal. Coba lagi; bila berulang, hapus aplikasi lama di TV.",
      "device_owner_locked": "Tarsel IPTV adalah Device Owner versi rilis dan tidak bisa dilepas lewat ADB. Reset pabrik TV untuk menghapusnya.",
      "device_owner_pins_home": "Tarsel IPTV adalah Device Owner, jadi HOME dikunci. Lepas Device Owner (Hapus dari TV) atau reset pabrik untuk memakai launcher lain.",
      "no_previous_launcher": "Tidak ada launcher lain di TV ini untuk dikembalikan.",
      "restore_failed": "Launcher lama tidak bisa dipasang kembali. Pilih launcher di TV secara manual.",
      "home_not_set": "Aplikasi belum menjadi layar utama. Pilih Tarsel IPTV sebagai HOME di TV.",
      "launch_failed": "Aplikasi tidak bisa dibuka. Nyalakan ulang TV lalu coba lagi.",
      "uninstall_failed": "Aplikasi gagal dihapus. Coba lagi.",
      "invalid_text": "Teks hanya boleh huruf, angka dan tanda baca biasa (tanpa tanda kutip), maks. 200 karakter.",
      "unauthorized": "Izinkan debugging di layar TV (centang \"Selalu izinkan\"), lalu coba lagi.",
      "offline": "TV terputus. Periksa Wi‑Fi atau kabel, lalu hubungkan ulang.",
      "timeout": "TV tidak menjawab tepat waktu. Periksa TV (layar menyala, Wi‑Fi), lalu coba lagi.",
      "unknown": "Perintah gagal. Coba lagi; bila berulang, hubungi tim Morvane."
    },
    "rel": {
      "tv_newer": "TV lebih baru",
      "same": "Versi sama",
      "update_available": "Ada pembaruan",
      "not_installed": "Belum terpasang"
    },
    "relText": {
      "tv_newer": "Lebih baru dari APK yang dipilih.",
      "same": "Sama dengan APK yang dipilih.",
      "update_available": "APK yang dipilih lebih baru.",
      "not_installed": "Tarsel IPTV belum ada di TV ini."
    },
    "help": {
      "tv_newer": "TV punya versi yang lebih baru — pemasangan akan mencoba menurunkan versi.",
      "same": "Memasang ulang versi yang sama; data dan pairing tetap.",
      "update_available": "Memperbarui aplikasi; data dan pairing tetap.",
      "not_installed": "Pemasangan baru dari APK yang sudah diverifikasi (SHA-256).",
      "noApk": "Pilih properti dan unduh APK dulu."
    },
    "history": {
      "exported": "Tersimpan di {path}",
      "exportFailed": "File CSV tidak dapat disimpan ({error}). Periksa folder Downloads, lalu coba lagi.",
      "actions": {
        "install": "Pasang",
        "uninstall": "Hapus dari TV",
        "launcher_on": "Launcher utama: Tarsel IPTV",
        "launcher_off": "Launcher lama dikembalikan",
        "reboot": "Nyalakan ulang",
        "open_app": "Buka aplikasi",
        "force_stop": "Hentikan paksa",
        "clear_cache": "Bersihkan cache"
      },
      "results": {
        "ok": "Berhasil",
        "warn": "Perlu dicek",
        "failed": "Gagal"
      },
      "empty": "Belum ada riwayat.",
      "export": "Ekspor CSV",
      "clear": "Hapus riwayat",
      "clearTitle": "Hapus semua riwayat di perangkat ini?",
      "all": "Semua TV",
      "device": "TV"
    },
    "remote": {
      "keys": {
        "up": "Atas",
        "down": "Bawah",
        "left": "Kiri",
        "right": "Kanan",
        "ok": "OK",
        "back": "Kembali",
        "home": "Home",
        "menu": "Menu",
        "volume_up": "Volume naik",
        "volume_down": "Volume turun",
        "mute": "Bisu",
        "power": "Daya",
        "channel_up": "Channel naik",
        "channel_down": "Channel turun"
      },
      "volume": "Volume",
      "channel": "Channel",
      "text": "Ketik teks di TV",
      "textHelp": "Huruf, angka dan tanda baca biasa (tanpa tanda kutip).",
      "send": "Kirim"
    },
    "nav": {
      "tv": "TV",
      "install": "Pasang",
      "remote": "Remote",
      "control": "Kontrol",
      "history": "Riwayat"
    },
    "launcherRecorded": "Launcher lama: {name}",
    "onTv": "Di {name}",
    "build": "build {n}",
    "uninstallTitle": "Hapus Tarsel IPTV dari {name}?",
    "batch": {
      "selected": "{n} TV dipilih",
      "installAll": "Pasang ke {n} TV",
      "uninstallAll": "Hapus dari {n} TV",
      "uninstallTitle": "Hapus Tarsel IPTV dari {n} TV?",
      "selectAll": "Pilih semua",
      "launcherOn": "Jadikan launcher utama",
      "launcherOff": "Kembalikan launcher lama",
      "pending": "Menunggu…",
      "ok": "Selesai",
      "failed": "Gagal",
      "none": "Pilih TV dulu."
    },
    "control": {
      "rebootTitle": "Nyalakan ulang {name}?",
      "screenshotAlt": "Screenshot layar {name}",
      "storageOf": "{free} dari {total}",
      "unreadable": "Tidak terbaca",
      "device": "Kontrol perangkat",
      "reboot": "Nyalakan ulang",
      "rebootBody": "ADB terputus sampai TV menyala lagi; hubungkan ulang dari tab TV.",
      "openApp": "Buka aplikasi IPTV",
      "forceStop": "Hentikan paksa",
      "clearCache": "Bersihkan cache",
      "clearCacheHelp": "Menghapus file sementara aplikasi; login dan pairing tetap.",
      "screenshot": "Screenshot layar",
      "takeScreenshot": "Ambil screenshot",
      "info": "Info perangkat",
      "model": "Model",
      "android": "Android",
      "storage": "Penyimpanan kosong",
      "ip": "IP",
      "mac": "MAC"
    },
    "done": {
      "install": "Aplikasi terpasang.",
      "uninstall": "Aplikasi dihapus dari TV.",
      "launcher_on": "Tarsel IPTV sekarang launcher utama.",
      "launcher_off": "Launcher lama dikembalikan.",
      "control": "Perintah terkirim."
    },
    "back": "Perangkat",
    "single": "Satu TV",
    "multi": "Beberapa TV",
    "mode": "Mode pasang",
    "online": "Online",
    "noDevice": "Belum ada TV yang terhubung.",
    "goTv": "Hubungkan TV",
    "loadFailed": "TV tidak bisa dibaca. Periksa koneksi, lalu muat ulang.",
    "reading": "Membaca {name}…",
    "readingHelp": "Tombol menunggu sampai TV ini menjawab.",
    "launcherTitle": "Jadikan launcher utama",
    "launcherHelp": "Tarsel IPTV terbuka saat tombol HOME ditekan. Matikan untuk mengembalikan launcher lama.",
    "launcherOwner": "Device Owner aktif: HOME dikunci ke Tarsel IPTV.",
    "refresh": "Muat ulang",
    "tvBox": "DI TV",
    "apkBox": "APK INI",
    "notInstalled": "Belum terpasang",
    "noApk": "Belum dipilih",
    "uninstall": "Hapus dari TV",
    "uninstallBody": "Aplikasi dan datanya dihapus dari TV ini. Pairing TV perlu diulang setelah dipasang lagi.",
    "uninstallConfirm": "Hapus",
    "install": "Pasang ke TV",
    "installing": "Memasang…",
    "apk": {
      "property": "Properti",
      "pick": "Pilih properti",
      "download": "Unduh dan verifikasi APK",
      "downloading": "Mengunduh APK…",
      "verified": "APK terverifikasi (SHA-256)",
      "loadFailed": "Versi aplikasi tidak bisa dimuat. Periksa internet, lalu coba lagi."
    },
    "tv": {
      "provisioning": "Penyiapan hotel",
      "provisioningHelp": "Siapkan TV kamar langkah demi langkah: pilih hotel, hubungkan TV, pilih kamar, lalu pasang.",
      "connected": "TV terhubung",
      "active": "Aktif",
      "use": "Pakai",
      "discover": "Cari TV di jaringan",
      "discovering": "Mencari TV (mDNS, SSDP, port 5555)…",
      "discoverEmpty": "Tidak ada TV ditemukan. Pastikan HP di jaringan yang sama dengan TV.",
      "manual": "Hubungkan manual",
      "manualHelp": "IP atau IP:port, contoh 192.168.1.7:5555"
    }
  },
  "devmode": {
    "menu": "Mode developer TV",
    "open": "Lihat cara mengaktifkan",
    "title": "Cara mengaktifkan mode developer di TV",
    "intro": "Lakukan sekali di setiap TV Android atau STB, memakai remote TV. Nama menu bisa sedikit berbeda antar merek.",
    "back": "Kembali",
    "stepOf": "Langkah {n} dari {total}",
    "variantsTitle": "Menu di TV lain",
    "afterTitle": "Sesudah itu",
    "afterBody": "Kembali ke Tarsel Installer, ketik IP TV di tab TV, lalu pilih Hubungkan. Pegang remote TV: TV menanyakan izin debugging.",
    "steps": [
      {
        "title": "Buka Tentang",
        "body": "Buka Setelan → Preferensi perangkat → Tentang."
      },
      {
        "title": "Klik Build 7 kali",
        "body": "Pilih Build (nomor build), lalu tekan OK di remote 7 kali sampai muncul \"Anda sekarang adalah developer\" (You are now a developer)."
      },
      {
        "title": "Buka Opsi developer",
        "body": "Tekan Kembali. Di Preferensi perangkat sekarang ada Opsi developer (Developer options). Buka menu itu."
      },
      {
        "title": "Nyalakan debugging",
        "body": "Aktifkan Debugging USB. Bila ada, aktifkan juga Debugging jaringan / ADB over network: TV lalu menerima koneksi di port 5555. Tidak ada (Android TV 11–14)? Pakai Debugging nirkabel di bawah. Android 9/10 tidak punya Debugging nirkabel: di HP pakai Hubungkan lewat USB."
      },
      {
        "title": "Izinkan debugging",
        "body": "Saat HP atau laptop pertama kali terhubung, TV bertanya \"Izinkan debugging USB?\". Centang \"Selalu izinkan dari komputer ini\", lalu pilih OK."
      },
      {
        "title": "Cari IP TV",
        "body": "Buka Setelan → Jaringan & Internet → Wi‑Fi atau Ethernet → pilih jaringan yang tersambung → Alamat IP. Ketik IP itu di Tarsel Installer, contoh 192.168.1.7:5555."
      }
    ],
    "variants": [
      {
        "name": "Google TV",
        "body": "Setelan → Sistem → Tentang → klik Build OS Android TV 7 kali. Opsi developer lalu ada di Setelan → Sistem."
      },
      {
        "name": "STB / Android box",
        "body": "Setelan → Tentang (atau Info perangkat) → klik Nomor build 7 kali. Opsi developer muncul di Setelan atau Setelan → Sistem."
      }
    ],
    "wireless": {
      "title": "Android TV 11–14: Debugging nirkabel",
      "intro": "Banyak TV Android 11–14 tidak punya Debugging jaringan. Pakai Debugging nirkabel dengan kode pairing, langsung dari HP (atau laptop Windows). Opsi developer harus sudah aktif (langkah 1–3). Android 9/10 belum punya Debugging nirkabel: pakai Hubungkan lewat USB dari HP.",
      "stepOf": "Nirkabel {n} dari {total}",
      "note": "Port 5555 tertutup lagi setelah TV dinyalakan ulang, jadi selesaikan pemasangan sekaligus. Bila TV sudah restart: nyalakan lagi Debugging nirkabel bila mati, lalu pilih Pasangkan dengan kode → \"Sudah dipasangkan? Hubungkan tanpa kode\" dan ketik \"Alamat IP & Port\" dari layar Debugging nirkabel.",
      "steps": [
        {
          "title": "Nyalakan Debugging nirkabel",
          "body": "Buka Opsi developer → Debugging nirkabel (Wireless debugging), lalu aktifkan. Bila TV bertanya, izinkan debugging di jaringan ini. HP dan TV harus di Wi‑Fi yang sama."
        },
        {
          "title": "Buka \"Sambungkan perangkat dengan kode pairing\"",
          "body": "Layar Debugging nirkabel juga menampilkan \"Alamat IP & Port\": itu port koneksi. Installer biasanya menemukannya sendiri; catat untuk berjaga-jaga."
        },
        {
          "title": "Lihat kode dan IP & port pairing",
          "body": "TV menampilkan 6 digit kode pairing Wi‑Fi dan IP & port pairing di bawahnya. Kode dan port berganti setiap kali layar ini dibuka, jadi biarkan tetap terbuka sampai pairing selesai."
        },
        {
          "title": "Masukkan di Tarsel Installer",
          "body": "Di tab TV (atau langkah Hubungkan TV) pilih Pasangkan dengan kode. Ketik IP & port pairing, contoh 192.168.1.7:37145, dan 6 digit kode, lalu pilih Pasangkan."
        },
        {
          "title": "Installer membuka port 5555",
          "body": "Sesudah pairing installer mencari port koneksi (bila tidak ketemu, ketik \"Alamat IP & Port\" dari layar Debugging nirkabel), membuka port 5555 di TV, lalu langsung terhubung. Lanjutkan ke Pasang."
        }
      ]
    },
    "art": {
      "settings": "Setelan",
      "devicePrefs": "Preferensi perangkat",
      "about": "Tentang",
      "network": "Jaringan & Internet",
      "build": "Build",
      "model": "Model",
      "version": "Versi Android",
      "toast": "Anda sekarang adalah developer!",
      "devOptions": "Opsi developer",
      "usbDebugging": "Debugging USB",
      "networkDebugging": "Debugging jaringan",
      "allowTitle": "Izinkan debugging USB?",
      "alwaysAllow": "Selalu izinkan dari komputer ini",
      "ok": "OK",
      "cancel": "Batal",
      "ipAddress": "Alamat IP",
      "wirelessDebugging": "Debugging nirkabel",
      "pairWithCode": "Sambungkan dengan kode pairing",
      "ipPort": "Alamat IP & Port",
      "pairDialogTitle": "Sambungkan dengan perangkat",
      "pairingCode": "Kode pairing Wi‑Fi",
      "phoneTitle": "Pasangkan dengan kode",
      "phonePair": "Pasangkan",
      "port5555": "Port 5555 terbuka",
      "connected": "Terhubung"
    }
  },
  "pairing": {
    "errors": {
      "wrong_code": "Kode pairing salah. Di TV, tutup lalu buka lagi \"Sambungkan perangkat dengan kode pairing\" untuk kode baru, lalu coba lagi.",
      "pair_refused": "TV tidak menjawab di IP & port pairing ini. Periksa angkanya. Bila layar kode di TV sudah tertutup, kodenya kedaluwarsa: buka lagi dan pakai kode serta port yang baru.",
      "network": "HP tidak bisa menjangkau TV. Pastikan HP memakai Wi‑Fi yang sama dengan TV (bukan data seluler atau Wi‑Fi tamu yang memisahkan perangkat) dan IP-nya benar.",
      "tls": "Sambungan aman ke TV gagal. Pastikan yang diketik adalah IP & port dari layar kode pairing (bukan dari layar Debugging nirkabel), lalu coba lagi dengan kode baru.",
      "not_paired": "TV belum menerima HP ini. Pasangkan dulu dengan kode pairing.",
      "connect_refused": "TV tidak menjawab di port ini. Periksa \"Alamat IP & Port\" di layar Debugging nirkabel dan pastikan Debugging nirkabel masih aktif.",
      "tcpip_failed": "TV tidak membuka port 5555. Coba Hubungkan lagi; bila tetap gagal, matikan lalu nyalakan lagi Debugging nirkabel.",
      "auth_pending": "TV belum mengizinkan debugging. Di layar TV centang \"Selalu izinkan\", pilih OK, lalu coba lagi.",
      "unauthorized": "TV meminta izin debugging. Di layar TV centang \"Selalu izinkan\", pilih OK, lalu coba lagi.",
      "protocol": "TV menjawab dengan cara yang tidak dikenal. Periksa IP & port, lalu coba lagi.",
      "key": "Kunci keamanan HP tidak bisa dibuat atau dibaca. Tutup lalu buka lagi Tarsel Installer.",
      "pair_failed": "Pemasangan gagal. Buka lagi layar kode di TV dan pakai kode serta port yang baru.",
      "invalid_target": "Tulis IP dan port, contoh 192.168.1.7:37145.",
      "adb_full": "adb di komputer ini sudah memegang TV sebanyak yang sanggup ditanganinya (sekitar seribu). Putuskan TV yang sudah selesai, atau mulai ulang server adb di antara bagian properti, lalu sambungkan lagi.",
      "generic": "Gagal terhubung ke TV. Coba lagi."
    },
    "stages": {
      "pairing": "Memasangkan HP dengan TV…",
      "finding": "Mencari port Debugging nirkabel…",
      "opening": "Membuka port 5555 di TV…",
      "connecting": "Menghubungkan ke TV di port 5555…",
      "auth": "Terima izin debugging di layar TV: centang \"Selalu izinkan\", lalu OK."
    },
    "authWaiting": "Menunggu jawaban di TV, {s} detik lagi.",
    "doneTitle": "TV terhubung ({serial})",
    "retry": "Coba lagi",
    "title": "Pasangkan dengan kode",
    "intro": "Di TV buka Opsi developer → Debugging nirkabel → Sambungkan perangkat dengan kode pairing, lalu ketik IP & port serta kode yang tampil.",
    "pairTarget": "IP & port pairing",
    "pairTargetHelp": "Tertulis di bawah kode pairing di layar TV.",
    "code": "Kode pairing (6 digit)",
    "submit": "Pasangkan",
    "alreadyPaired": "Sudah dipasangkan? Hubungkan tanpa kode",
    "connectTitle": "Hubungkan ke TV",
    "connectIntro": "Ketik \"Alamat IP & Port\" dari layar Debugging nirkabel di TV.",
    "connectIntroPaired": "Sudah dipasangkan. Installer tidak menemukan port koneksi: ketik \"Alamat IP & Port\" dari layar Debugging nirkabel.",
    "connectTarget": "Alamat IP & port",
    "connect": "Hubungkan",
    "backToCode": "Pasangkan dengan kode baru",
    "authTitle": "Izinkan debugging di TV",
    "authBody": "TV menampilkan pertanyaan izin debugging. Centang \"Selalu izinkan\", lalu pilih OK dengan remote.",
    "authHelp": "Tidak ada pertanyaan di TV? Pastikan layar TV menyala, lalu coba lagi.",
    "doneBody": "TV siap. Lanjutkan ke penyiapan hotel atau tutup dialog ini.",
    "done": "Lanjut",
    "provision": "Lanjut ke penyiapan hotel",
    "guide": "Lihat caranya: Debugging nirkabel"
  },
  "accounts": {
    "live": {
      "dumpsys account": "Memeriksa akun di TV",
      "dpm set-device-owner": "Memasang Device Owner"
    },
    "fallback": {
      "title": "Reset pabrik TV dulu",
      "openSettings": "Buka Setelan di TV",
      "retry": "Periksa lagi",
      "retrying": "Memeriksa…",
      "done": "Device Owner berhasil.",
      "stillFailing": "Device Owner belum bisa dipasang. Sudah reset pabrik? Hubungkan TV lagi, lalu pasang dari awal.",
      "intro": "Device Owner hanya bisa dipasang di TV tanpa akun Google. Lakukan ini di TV:",
      "note": "Reset pabrik menghapus semua data dan akun di TV.",
      "opened": "Setelan sudah terbuka di TV. Pilih Sistem (atau Preferensi perangkat) › Reset dengan remote.",
      "openFailed": "Setelan tidak bisa dibuka dari sini. Buka Setelan di TV dengan remote.",
      "steps": [
        "Reset pabrik TV (Setelan → Sistem → Tentang → Reset).",
        "Siapkan sebagai TV dasar tanpa login Google.",
        "Nyalakan lagi Opsi developer dan debugging jaringan atau nirkabel.",
        "Hubungkan TV lagi, lalu pasang dari awal atau tekan Periksa lagi."
      ]
    }
  }
};

export type TextDictionary = DeepText<typeof id>;

type DeepText<T> = T extends string ? string : T extends readonly (infer U)[] ? readonly DeepText<U>[] : { readonly [K in keyof T]: DeepText<T[K]> };
