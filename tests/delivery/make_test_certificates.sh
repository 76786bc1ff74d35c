#!/bin/sh
# Makes a test CA and server certificates signed by it in the given folder:
#   ca.pem                        the CA (tests point SSL_CERT_FILE at it)
#   localhost.pem/.key            for localhost and 127.0.0.1
#   otherhost.pem/.key            for mail.other.test only
#   expired.pem/.key              for localhost, valid only in January 2020
set -eu
cd "$1"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1.key" 2>/dev/null; }

key ca
openssl req -x509 -new -key ca.key -out ca.pem -days 30 -subj "/CN=Stintwise Test CA" 2>/dev/null

request() {  # name common-name subject-alt-names
    key "$1"
    openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
    printf 'subjectAltName=%s\n' "$3" > "$1.ext"
}

request localhost localhost "DNS:localhost,IP:127.0.0.1"
openssl x509 -req -in localhost.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
    -extfile localhost.ext -out localhost.pem 2>/dev/null

request otherhost mail.other.test "DNS:mail.other.test"
openssl x509 -req -in otherhost.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
    -extfile otherhost.ext -out otherhost.pem 2>/dev/null

# openssl x509 cannot date a certificate in the past; the ca command can.
request expired localhost "DNS:localhost,IP:127.0.0.1"
mkdir -p issued
: > index.txt
echo 1000 > serial
cat > ca.cnf <<CONF
[ca]
default_ca = test
[test]
dir = .
database = index.txt
serial = serial
new_certs_dir = issued
certificate = ca.pem
private_key = ca.key
default_md = sha256
policy = anything
copy_extensions = none
[anything]
commonName = supplied
CONF
openssl ca -batch -config ca.cnf -in expired.csr -out expired.pem -extfile expired.ext \
    -startdate 20200101000000Z -enddate 20200201000000Z -notext 2>/dev/null
