#!/usr/bin/env bash
# Prepares the reception computer as the database server of a workshop whose
# seats share one register: installs PostgreSQL, creates the role and the
# database, opens the server to the local network and prints what the other
# seats type into "Připojení k serveru…".
#
#   sudo scripts/server-setup.sh [--database garvel] [--user garvel]
#                                [--network 192.168.1.0/24] [--password-file FILE]
#
# The password is asked for on the terminal (twice) or read from the first
# line of --password-file; it never appears on a command line, and the
# script never prints it. Running the script again keeps the role's password
# unless a new one is given, and adds nothing twice.
set -euo pipefail

database=garvel
user=garvel
network=
password_file=
port=5432

usage() {
  sed -n '7,8p' "$0" | sed 's/^# *//'
  exit 2
}

while [[ $# -gt 0 ]]; do
  case "$1" in
    --database) database=${2:?}; shift 2 ;;
    --user) user=${2:?}; shift 2 ;;
    --network) network=${2:?}; shift 2 ;;
    --password-file) password_file=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    *) echo "Neznámá volba: $1" >&2; usage ;;
  esac
done

# Names go into SQL only as quoted identifiers (format %I below); still, keep
# them to what a workshop would type, so that the printed settings are plain.
for name in "$database" "$user"; do
  if [[ ! "$name" =~ ^[a-z_][a-z0-9_]{0,62}$ ]]; then
    echo "Název \"$name\" není platný: použijte malá písmena bez diakritiky, číslice a podtržítko." >&2
    exit 2
  fi
done

if [[ $(id -u) -ne 0 ]]; then
  echo "Spusťte skript jako správce: sudo $0 $*" >&2
  exit 1
fi

# --- the server --------------------------------------------------------------
if ! dpkg-query -W -f='${Status}' postgresql 2>/dev/null | grep -q 'install ok installed'; then
  echo "Instaluji PostgreSQL…"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq postgresql >/dev/null
fi

# The newest cluster Debian made with the package (normally 15/main).
read -r version cluster < <(pg_lsclusters -h | sort -V | tail -n 1 | awk '{print $1, $2}')
if [[ -z "${version:-}" ]]; then
  echo "Nenalezen žádný databázový cluster (pg_lsclusters); přeinstalujte balík postgresql." >&2
  exit 1
fi
confdir=/etc/postgresql/$version/$cluster
port=$(pg_lsclusters -h | awk -v v="$version" -v c="$cluster" '$1 == v && $2 == c {print $3}')
pg_ctlcluster "$version" "$cluster" start >/dev/null 2>&1 || true

# --- the network -------------------------------------------------------------
# The local network of the first global IPv4 address, e.g. 192.168.1.10/24
# gives 192.168.1.0/24.
if [[ -z "$network" ]]; then
  address=$(ip -4 -o addr show scope global | awk '{print $4}' | head -n 1)
  if [[ -z "$address" ]]; then
    echo "Nelze zjistit adresu počítače v místní síti; zadejte ji volbou --network 192.168.1.0/24." >&2
    exit 1
  fi
  IFS=/ read -r ip bits <<<"$address"
  IFS=. read -r a b c d <<<"$ip"
  value=$(( (a << 24) | (b << 16) | (c << 8) | d ))
  mask=$(( bits == 0 ? 0 : (0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF ))
  net=$(( value & mask ))
  network="$(( (net >> 24) & 255 )).$(( (net >> 16) & 255 )).$(( (net >> 8) & 255 )).$(( net & 255 ))/$bits"
fi
if [[ ! "$network" =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}/[0-9]{1,2}$ ]]; then
  echo "Síť \"$network\" není ve tvaru 192.168.1.0/24." >&2
  exit 2
fi
server_address=$(ip -4 -o addr show scope global | awk '{print $4}' | head -n 1 | cut -d/ -f1)

# --- the password ------------------------------------------------------------
password=
if [[ -n "$password_file" ]]; then
  IFS= read -r password <"$password_file" || true
elif [[ -t 0 ]]; then
  role_exists=$(runuser -u postgres -- psql -p "$port" -XAtq -d postgres \
    -c "SELECT 1 FROM pg_roles WHERE rolname = '$user'")
  if [[ "$role_exists" == 1 ]]; then
    echo "Uživatel $user na serveru již je; Enter ponechá jeho heslo."
  fi
  IFS= read -r -s -p "Heslo uživatele $user pro připojení pracovišť: " password; echo
  if [[ -n "$password" ]]; then
    IFS= read -r -s -p "Heslo znovu: " again; echo
    if [[ "$password" != "$again" ]]; then
      echo "Hesla se neshodují." >&2
      exit 1
    fi
  fi
fi

# --- role and database -------------------------------------------------------
# The password reaches psql through its environment (\getenv), never its
# command line; names are quoted by format(%I).
export GARVEL_SETUP_USER=$user GARVEL_SETUP_DATABASE=$database GARVEL_SETUP_PASSWORD=$password
runuser -u postgres -- psql -p "$port" -X -q -v ON_ERROR_STOP=1 -d postgres <<'SQL'
\getenv u GARVEL_SETUP_USER
\getenv d GARVEL_SETUP_DATABASE
\getenv p GARVEL_SETUP_PASSWORD
SELECT format('CREATE ROLE %I LOGIN', :'u') WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'u') \gexec
SELECT format('ALTER ROLE %I PASSWORD %L', :'u', :'p') WHERE :'p' <> '' \gexec
SELECT format('CREATE DATABASE %I OWNER %I ENCODING %L TEMPLATE template0', :'d', :'u', 'UTF8')
  WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'d') \gexec
SQL
unset GARVEL_SETUP_PASSWORD
has_password=$(runuser -u postgres -- psql -p "$port" -XAtq -d postgres \
  -c "SELECT rolpassword IS NOT NULL FROM pg_authid WHERE rolname = '$user'")
if [[ "$has_password" != t ]]; then
  echo "Uživatel $user nemá heslo; spusťte skript znovu a heslo zadejte." >&2
  exit 1
fi

# --- open to the local network -----------------------------------------------
# Debian's postgresql.conf reads conf.d; our file is the only one we touch.
mkdir -p "$confdir/conf.d"
conf="$confdir/conf.d/garvel.conf"
want="listen_addresses = '*'"
restart=no
if [[ ! -f "$conf" ]] || ! grep -qxF "$want" "$conf"; then
  printf '# Garvel: the seats of the workshop connect over the local network.\n%s\n' "$want" >"$conf"
  restart=yes
fi
hba="$confdir/pg_hba.conf"
rule="host    $database    $user    $network    scram-sha-256"
if ! grep -qxF "$rule" "$hba"; then
  cp -p "$hba" "$hba.garvel-$(date +%Y%m%d%H%M%S)"
  printf '# Garvel: seats of the workshop in the local network.\n%s\n' "$rule" >>"$hba"
  [[ $restart == yes ]] || pg_ctlcluster "$version" "$cluster" reload
fi
if [[ $restart == yes ]]; then
  pg_ctlcluster "$version" "$cluster" restart
fi
systemctl enable "postgresql@$version-$cluster" >/dev/null 2>&1 || true
if command -v ufw >/dev/null && ufw status 2>/dev/null | grep -q '^Status: active'; then
  ufw allow from "$network" to any port "$port" proto tcp >/dev/null
fi

# --- what the seats type ------------------------------------------------------
cat <<EOF

Server je připraven: PostgreSQL $version, databáze "$database", uživatel "$user",
přístup ze sítě $network.

Na každém pracovišti v programu Garvel: Nastavení → Ochrana dat →
Připojení k serveru… → Databázový server PostgreSQL a vyplňte:

    Server:     ${server_address:-<adresa tohoto počítače>}    (na tomto počítači: localhost)
    Port:       $port
    Databáze:   $database
    Uživatel:   $user
    Heslo:      heslo, které jste zadali (nebo ho nechte prázdné a uložte ho
                do ~/.pgpass řádkem  ${server_address:-*}:$port:$database:$user:HESLO
                s oprávněním chmod 600; dvojtečku a zpětné lomítko v hesle
                zapište jako \\: a \\\\)

Stávající data převeďte na server jednou, z počítače, kde jsou:

    garvelctl server-import ~/.local/share/Garvel "host=${server_address:-localhost} dbname=$database user=$user"

Dokumenty, přílohy a šablony zůstávají soubory ve sdílené datové složce,
kterou nastavíte na všech pracovištích stejně.
EOF
